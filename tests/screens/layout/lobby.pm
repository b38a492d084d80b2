# The lobby and each of its panels, checked for layout faults: every
# control inside the safe area, clear of the banner, not on top of another
# control, its label inside its box, no text cut off or covered.
# The notice panel greets a returning player; then the lobby itself.
expect layout faults none
click NoticeClose
expect shown RatePanel true
expect layout faults none
click RateDontKnow
expect layout faults none

# The lobby's panels.
click OptionButton
expect layout faults none
click OptionClose
click BookButton
expect layout faults none
call col.next
wait 0.6
expect layout faults none
click BookClose
click HowToButton
expect layout faults none
click DaiClose
click PolicyButton
expect layout faults none
click PorisiClose
call ikerude.boopen
expect layout faults none
call ikerude.boclose2
click RankingButton
frame 2
expect layout faults none
call RankingPanel.close
frame 2
network none
wait 1.2
expect layout faults none
network lan
click ReviewButton
expect layout faults none
click StorePageNo
# The review flow's own dialog.
call ikerude.fun
wait 0.5
expect layout faults none
click ReviewLater
frame 2
