# One machine in each of its states: the start panel, a paid play with the
# claw controls, the add-coins, prize-list and leave panels, a win and a miss.
# Runs after the lobby (whose ad holder and banner stay) with the machine loaded.
frame 2
expect layout faults none
click PayButton
frame
expect layout faults none
click AddCoinsButton
frame
expect layout faults none
click ShopClose
call gui.kei
frame
expect layout faults none
call gui.keitoji
click HomeButton
frame
expect layout faults none
click ConfirmNo
touch @del S
frame 30
expect layout faults none
click ResultClose
touch @del hazure
frame 30
expect layout faults none
click MissClose
frame
