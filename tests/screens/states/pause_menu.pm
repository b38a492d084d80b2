# The pause menu over the lobby, as Escape opens it.
click NoticeClose
frame
call PauseMenu.open
frame
