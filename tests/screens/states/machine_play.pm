load stage3_n
frame 2
click PayButton
frame
