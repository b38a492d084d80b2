# The lobby as a returning player sees it, the notice closed.
click NoticeClose
frame
