load a
frame 2
