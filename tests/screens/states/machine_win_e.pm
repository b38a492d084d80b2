load stage1_n
frame 2
touch @del E
frame 40
