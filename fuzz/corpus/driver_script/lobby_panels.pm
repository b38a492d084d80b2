# The lobby's panels: the ones the controls open and close, the notice panel
# of later runs, the rating prompt with its one-way answer and the review
# flow, and the leaderboard's owned-prize total.

# -------------------------------------------------------------- notice panel
# A first run shows no notice and marks nothing.
boot
frame
expect field ikerude.money 20
expect shown NoticePanel false
expect store KOUGO <absent>
# Every later run shows it, and marks the run.
boot
frame
expect shown NoticePanel true
expect store KOUGO 2
# Closed, it stays closed for the rest of the run: after a machine visit by
# a scene load, and by the machine's own way home. The later-run mark is
# written all the same.
click NoticeClose
expect shown NoticePanel false
click PlayButton
frame
expect scene stage1_n
store delete KOUGO
load saisyo
frame
expect shown NoticePanel false
expect store KOUGO 2
click PlayButton
frame
click HomeButton
click ConfirmYes
frame
expect scene saisyo
frame
expect shown NoticePanel false
# A new launch shows it again; the toggle turns it off for good, whichever
# way the toggle is left.
boot
frame
expect shown NoticePanel true
click NoticeToggle
expect store TOG 10
click NoticeToggle
expect field NoticeToggle/Toggle.value false
expect store TOG 10
boot
frame
expect shown NoticePanel false

# -------------------------------------------------------------- other panels
# Start-up hides every panel the scene authors as shown; the controls open
# and close them.
expect shown OptionPanel false
expect shown BookPanel false
expect shown DaiPanel false
expect shown PorisiPanel false
expect shown StorePagePanel false
click OptionButton
expect shown OptionPanel true
click OptionClose
expect shown OptionPanel false
click HowToButton
expect shown DaiPanel true
click DaiClose
expect shown DaiPanel false
click PolicyButton
expect shown PorisiPanel true
click PorisiClose
expect shown PorisiPanel false
click BookButton
expect shown BookPanel true
click BookClose
expect shown BookPanel false
# The lobby's coin operations store the balance at once.
call ikerude.pluscoin
expect store MONEY 25
call ikerude.plus
expect store MONEY 28
call ikerude.plus2
expect store MONEY 33
# Going to the background stores the balance (the store is damaged first to
# see it written). Before the lobby has started, the balance is not read
# yet: nothing is stored, and the saved coins survive.
store set MONEY text 1
app pause
expect store MONEY 33
app resume
boot
app pause
expect store MONEY 33
app resume
frame
expect field ikerude.money 33

# -------------------------------------------------------------- rating prompt
# It asks from 4 owned copies on, counted over slots 1 to 84 only; sold
# (0) and never-won (-1) entries add nothing.
store set ni text ""
store set A text "-1,3,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
boot
frame
expect field ikerude.ranksuu2 3
expect shown RatePanel false
store set A text "-1,3,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
boot
frame
expect field ikerude.ranksuu2 4
expect shown RatePanel true
store set A text "-1,3,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
boot
frame
expect field ikerude.ranksuu2 3
expect shown RatePanel false

# An answer is for good: each of these stores "sainara", and the prompt does
# not come back at the next launch.
store set A text "-1,3,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
boot
frame
click RateNoFun
expect shown RatePanel false
expect store nido sainara
boot
frame
expect shown RatePanel false

store delete nido
boot
frame
expect shown RatePanel true
click ReviewButton
click StorePageNo
expect shown StorePagePanel false
expect store nido sainara
boot
frame
expect shown RatePanel false

# The store page: the link with the app's store id, then as "no".
store delete nido
boot
frame
click ReviewButton
click StorePageOpen
expect opened "market://details?id=com.Company.pelno"
expect shown StorePagePanel false
expect store nido sainara
boot
frame
expect shown RatePanel false

# "Don't know" only closes it: asked again at the next launch, until selling
# brings the total below 4.
store delete nido
boot
frame
click RateDontKnow
expect shown RatePanel false
expect store nido <absent>
boot
frame
expect shown RatePanel true
click BookButton
click SellButton1
boot
frame
expect field ikerude.ranksuu2 3
expect shown RatePanel false

# "Fun": answered before the review flow starts; the flow's dialog shows a
# frame later and the send control ends it. A flow that goes well leaves the
# store-page prompt as it was.
store set A text "-1,3,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
store delete nido
boot
frame
click ReviewButton
click RateFun
expect shown RatePanel false
expect store nido sainara
frame
expect shown ReviewOverlay true
click Star4
click ReviewSend
frame
expect logged "review flow: closed with 4 stars" 1
expect shown StorePagePanel true
# The dialog went: a second flow shows exactly one dialog.
call ikerude.fun
frame
expect shown ReviewOverlay true
click ReviewLater
frame
boot
frame
expect shown RatePanel false

# Offline the review request fails: the store-page prompt is hidden.
store delete nido
network none
boot
frame
click ReviewButton
click RateFun
expect store nido sainara
frame 2
expect logged "review request failed" 1
expect shown StorePagePanel false
network lan

# -------------------------------------------------------------- leaderboard
# The score is the copies owned now: 4 sent, then 3 after a sale. The board
# lists best first; the second panel can only be read if the first is gone.
boot
frame
click RankingButton
expect field ikerude.ranksuu 4
frame
expect text RankRow1 "1位  4個  (2026/1/1)"
expect text RankRow2 ""
click RankingClose
frame
click BookButton
click SellButton1
click RankingButton
frame
expect field ikerude.ranksuu 3
expect text RankRow1 "1位  4個  (2026/1/1)"
expect text RankRow2 "2位  3個  (2026/1/1)"
click RankingClose
frame

# Huge damaged counts: summed wide and capped, never wrapped to a negative
# total (which would also hide the prompt).
store set A text "-1,-1,-1,-1,-1,-1,2147483647,-1,-1,-1,-1,-1,5,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,2147483647,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
store delete nido
boot
frame
expect field ikerude.ranksuu2 2147483647
expect shown RatePanel true
click RankingButton
expect field ikerude.ranksuu 2147483647
