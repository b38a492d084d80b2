click NoticeClose
click RankingButton
frame 2
