click NoticeClose
click HowToButton
frame
