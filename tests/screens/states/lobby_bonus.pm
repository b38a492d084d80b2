click NoticeClose
call ikerude.boopen
frame
