load stage1_n
frame 2
