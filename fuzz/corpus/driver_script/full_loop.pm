# One whole loop of the game on the real scenes: a first launch, a paid play
# on machine 1 that wins a prize, the way home, the prize in the lobby's
# collect count and in the book, its sale, and a relaunch that keeps it all.
boot
frame
expect field ikerude.money 20
expect text ikerude.col "コレクト率 0/6"

# The play control enters the machine on the centre card.
click PlayButton
frame
expect scene stage1_n
frame
click PayButton
frame
expect field ikerude.money 19
expect store MONEY 19
# An honest roll (below 2), a move right and back, and the drop.
random next 1
press RightButton
frame 30
release RightButton
frame
expect field oya.atarikana 1
press BackButton
frame 30
release BackButton
frame
# The grip brings an A prize to the chute.
touch @del A
frame
expect shown WinPanel true
expect text WinTitle "A賞 デジタル時計"
expect field ransu.gomi[5] 1
expect count "-1,-1,-1,-1,-1,1," store A 1
wait 28
click ResultClose
expect shown StartPanel true

# Home, confirmed: the lobby is built afresh from what the machine stored.
click HomeButton
click ConfirmYes
frame
expect scene saisyo
frame
expect field oya.atarikana 0
expect field ikerude.money 19
expect text ikerude.col "コレクト率 1/6"
click BookButton
expect text col.ko5 1
expect shown colhatena.pic[4] false
expect shown colhatena.pic[3] true

# Sold back at its price, 7 coins.
click SellButton5
expect field ikerude.money 26
expect text col.ko5 0
expect store MONEY 26

# A relaunch keeps the coins and the record: sold, but still collected.
boot
frame
expect field ikerude.money 26
expect text CoinText コイン:26
expect text ikerude.col "コレクト率 1/6"
click BookButton
expect text col.ko5 0
expect shown colhatena.pic[4] false
expect field dosimo.gomi[5] 0
