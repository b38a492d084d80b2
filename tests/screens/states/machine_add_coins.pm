load stage2_n
frame 2
click AddCoinsButton
frame
