click NoticeClose
network none
wait 1.2
