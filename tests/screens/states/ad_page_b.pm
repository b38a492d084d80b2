load b
frame 2
