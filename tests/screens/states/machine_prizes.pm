load stage4_n
frame 2
call gui.kei
frame
