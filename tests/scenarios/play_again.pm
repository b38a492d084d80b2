# もう一回 on the win and miss panels pays for the next play, but only once
# the claw is home: a win or a miss that lands mid-play never takes coins
# that the start panel would then ask for again.
store set MONEY text 2
boot
frame
load stage1_n
frame
click PayButton
frame
expect field ikerude.money 1
# The prize lands while the claw is still on its way home.
touch @del S
frame
expect shown WinPanel true
expect field WinAgain/Button.interactable false
click WinAgain
frame
expect field ikerude.money 1
expect shown WinPanel true
# Home again: the start panel is back under the card, and the shortcut pays.
call gui.modo
frame
expect field WinAgain/Button.interactable true
click WinAgain
frame
expect shown WinPanel false
expect shown StartPanel false
expect field ikerude.money 0
expect store MONEY 0

# The miss panel's, after the play is over and short of coins: the
# add-coins panel opens, as the pay button's does, and nothing is taken.
touch @del hazure
frame
expect shown MissPanel true
click MissAgain
frame
expect shown MissPanel true
call gui.modo
frame
click MissAgain
frame
expect shown MissPanel false
expect shown ShopPanel true
expect shown StartPanel true
expect field ikerude.money 0
