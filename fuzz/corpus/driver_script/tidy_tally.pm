# The tidy-up screen, reached from the lobby, rewrites the tally with exactly
# 200 fields: the text it read when it started, with the extra fields dropped.
store set ni text ""
store set A text "-1,2,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,8,8,"
boot
frame
click TidyButton
frame
expect scene seiri
frame
expect field saisyora.sinakazu 200
expect field saisyora.gomi[1] 2
# What the store holds now is not read again: ha writes what was read at start.
store set A text "7,"
click TidyConfirm
expect count , store A 200
expect field saisyora.gomi[0] -1
expect field saisyora.gomi[1] 2
expect count 8 store A 0
click Back
frame
expect scene saisyo
expect field dosimo.gomi[1] 2
