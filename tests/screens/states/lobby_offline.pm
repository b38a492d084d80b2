click NoticeClose
# The check runs as the lobby starts; the connection goes, and the next check
# finds it gone.
network none
call net.retry
wait 1.2
