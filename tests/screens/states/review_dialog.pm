click NoticeClose
store set nido text ""
call ikerude.fun
wait 0.5
