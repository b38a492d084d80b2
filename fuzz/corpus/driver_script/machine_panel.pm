# Paying on machine 5 (2 coins a play) and the panel's other controls.
boot
frame
store set MONEY text 1
boot
frame
load stage5_n
frame
expect text CoinText "コイン:1"
click PayButton
frame
expect field ikerude.money 1
expect store MONEY 1
expect shown ShopPanel true
expect shown StartPanel true
expect plays PanelSound gui.bot 1
click ShopClose
expect shown ShopPanel false
call gui.makemoney
frame
expect text CoinText "コイン:4"
expect store MONEY 4
click PayButton
frame
expect field ikerude.money 2
expect shown StartPanel false
expect plays PanelSound gui.piko 1
# The prize on display: never won shows the placeholder; the next control steps the rank.
expect picture PrizeImage hatena2
expect text PrizeOwned (未所有)
click NextPrize
frame
expect field ransu.ransuu 2
# The add-coins control opens nothing while the prize list is shown.
call gui.modo
click PrizeListButton
expect shown PrizeListPanel true
call gui.tuika
expect shown ShopPanel false
