click NoticeClose
click ReviewButton
frame
