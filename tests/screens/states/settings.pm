# The settings panel, reached from the pause menu.
click NoticeClose
frame
call PauseMenu.open
frame
click PauseSettings
frame
