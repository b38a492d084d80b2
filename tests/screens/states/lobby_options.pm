click NoticeClose
click OptionButton
frame
