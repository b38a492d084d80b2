load stage1_n
frame 2
touch @del hazure
frame 6
