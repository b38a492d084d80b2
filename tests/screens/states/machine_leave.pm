load stage5_n
frame 2
click HomeButton
frame
