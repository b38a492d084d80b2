click NoticeClose
click BookButton
frame
