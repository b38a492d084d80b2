# The collection book: its five pages turning in a loop, the wrap of the side
# slots, placeholders over never-won prizes, and sales: what each position
# pays, what a sale cannot sell, and that the tally and the coins a sale
# changes are stored together.

# Page 1: prize 1 never won, one copy of prize 2, four of prize 3.
# Page 2: prizes 11 and 12. Page 3: prizes 13 and 18. Page 5: 1 to 6 copies.
store set MONEY text 10
store set TOG int 10
store set ni text ""
store set A text "-1,-1,1,4,-1,-1,-1,-1,-1,-1,-1,1,3,1,-1,-1,-1,-1,2,-1,-1,-1,-1,-1,-1,1,2,3,4,5,6,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
boot
frame
click BookButton

# Page 1 as the book opens, with page 5 before it and page 2 after it.
expect field dosimo.matumoto 1
expect text col.page 1/5
expect text col.tugipage 2/5
expect text col.maepage 5/5
expect text col.stage ステージ1
expect text col.tugistage ステージ2
expect text col.maestage ステージ5
expect text col.ko1 0
expect text col.ko2 1
expect text col.ko3 4
expect picture col.image e1
expect picture col.image6 s1
expect picture col.imagemae e5
expect picture col.image6mae s5
expect text col.ko1mae 1
expect text col.ko2mae 2
expect text col.ko5mae 5
expect text col.ko6mae 6
expect text col.ko6tugi 3
# Only the never-won prize has its placeholder.
expect shown colhatena.pic[0] true
expect shown colhatena.pic[1] false
expect shown colhatena.pic[2] false

# -------------------------------------------------------------- sales

# A prize never won: nothing to sell, no coins, yet the tally is still
# stored (the store's "A" is damaged first to see it written again).
store set A text "7,"
click SellButton1
expect field ikerude.money 10
expect field dosimo.gomi[1] -1
expect text col.ko1 0
expect count , store A 200
expect plays LobbySound 2

# The last copy of prize 2: count 0, the placeholder stays hidden, 2 coins.
# No frame runs between the click and the checks, so the periodic save
# (which last stored 10) cannot be what wrote the new balance: the sale
# stored the lowered tally and the balance in one go.
click SellButton2
expect text col.ko2 0
expect shown colhatena.pic[1] false
expect field ikerude.money 12
expect store MONEY 12
expect count "-1,-1,0,4," store A 1
# A second sale of it sells nothing.
click SellButton2
expect field ikerude.money 12
expect field dosimo.gomi[2] 0
# After a sale the previous slot still shows page 5.
expect text col.maepage 5/5
expect text col.maestage ステージ5
expect text col.ko1mae 1
expect text col.ko6mae 6

# Page 2: position 5 pays 7 and position 6 pays 10.
click PageNextButton
expect field dosimo.matumoto 2
# The slot sliding in already covers page 2's never-won prizes, not prize 12.
expect shown colhatena.pictugi[0] true
expect shown colhatena.pictugi[5] false
wait 0.6
expect text col.page 2/5
expect text col.stage ステージ2
expect text col.maepage 1/5
expect text col.ko2mae 0
expect picture col.image5 a2
click SellButton5
expect field ikerude.money 19
expect store MONEY 19
click SellButton6
expect field ikerude.money 29
expect store MONEY 29
expect text col.ko5 0
expect text col.ko6 2
expect field dosimo.gomi[11] 0
expect field dosimo.gomi[12] 2

# Page 3: every position pays 10, the first as much as the last.
click PageNextButton
wait 0.6
expect text col.stage ステージ3
expect picture col.image 6s3
expect shown colhatena.pic[0] false
expect shown colhatena.pic[1] true
click SellButton1
expect field ikerude.money 39
click SellButton6
expect field ikerude.money 49
expect store MONEY 49
expect text col.ko1 0
expect text col.ko6 1

# -------------------------------------------------------------- page turns

# On to page 5: its next slot wraps to page 1, with the counts left by the sales.
click PageNextButton
wait 0.6
click PageNextButton
wait 0.6
expect text col.page 5/5
expect text col.tugipage 1/5
expect text col.tugistage ステージ1
expect text col.ko1tugi 0
expect text col.ko2tugi 0
expect text col.ko3tugi 4
expect picture col.imagetugi e1
expect text col.ko6 6
expect shown colhatena.pic[0] false
# The fifth turn comes back to page 1.
click PageNextButton
wait 0.6
expect field dosimo.matumoto 1
expect text col.page 1/5
expect shown colhatena.pic[0] true
# Back from page 1 goes to page 5.
click PagePrevButton
expect field dosimo.matumoto 5
wait 0.6
expect text col.page 5/5
expect text col.stage ステージ5
expect text col.maepage 4/5
expect text col.ko4 4

# Two quick turns from page 4: each moves the page at once, so both slides
# end on page 1, with the strip back at rest.
click PagePrevButton
wait 0.6
expect text col.page 4/5
click PageNextButton
frame 5
click PageNextButton
expect field dosimo.matumoto 1
wait 0.6
expect text col.page 1/5
expect text col.stage ステージ1
expect text col.ko3 4
# (Its window stands 26 below the middle: the strip rests at 6.2 within it.)
expect pos PageStrip 0,-19.8,0
# Turning pages moved no coins.
expect field ikerude.money 49

# Leaving the lobby and coming back opens the book on page 1 again, from
# what the sales stored.
click PageNextButton
wait 0.6
load stage1_n
frame
load saisyo
frame
expect text col.page 1/5
expect text col.ko2 0
expect field dosimo.gomi[13] 0
expect field dosimo.gomi[18] 1
expect field ikerude.money 49

# -------------------------------------------------------------- what a cell says

# Each cell names its prize and its price; a never-won one keeps its name
# hidden, and a sale control with nothing to sell looks idle.
click BookButton
frame
expect text PageCentre/Cell1/CellName ？？？
expect text PageCentre/Cell1/CellPrice "売値 1コイン"
expect text PageCentre/Cell3/CellName "C賞 ハンディ扇風機"
expect text PageCentre/Cell3/CellPrice "売値 3コイン"
expect text PageNext/Cell6/CellPrice "売値 10コイン"
expect field SellButton1/Button.looks_disabled true
expect field SellButton2/Button.looks_disabled true
expect field SellButton3/Button.looks_disabled false
# An idle-looking control still answers as before: a click, a refresh, a save.
store set A text "7,"
click SellButton2
expect plays LobbySound 2
expect count , store A 200
expect field ikerude.money 49

# The balance shows over the book, and a sale's coins rise beside it; sales
# close together add up, and the gain goes after a moment.
expect text BookCoinText コイン:49
expect shown BookCoinGain false
click SellButton3
frame
expect text BookCoinText コイン:52
expect shown BookCoinGain true
expect text BookCoinGain "+3 コイン"
click SellButton3
frame
expect text BookCoinGain "+6 コイン"
wait 2
expect shown BookCoinGain false
# Selling the last copies makes the control look idle.
click SellButton3
click SellButton3
frame
expect text col.ko3 0
expect field SellButton3/Button.looks_disabled true
# Coins that came while the book was closed are no gain of the book's.
click BookClose
call ikerude.plus
frame
click BookButton
frame
expect text BookCoinText コイン:64
expect shown BookCoinGain false
