# A paid play that brought nothing: the start panel is back with a note.
load stage1_n
frame 2
click PayButton
frame
call gui.modo
frame 4
