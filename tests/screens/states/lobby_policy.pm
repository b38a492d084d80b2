click NoticeClose
click PolicyButton
frame
