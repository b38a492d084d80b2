load seiri
frame 2
