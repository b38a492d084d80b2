# A first launch on an empty store.
boot
# The lobby load stores the tally at once, while the scene is built.
expect length store A 600
expect count "-1," store A 200
expect store ni ""
expect store YAA 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
expect field dosimo.gomi[0] -1
expect field dosimo.gomi[30] -1
expect field dosimo.gomi[199] -1
expect field dosimo.stage 1
expect field dosimo.matumoto 1
expect field dosimo.hair[19] 0
expect logged "legacy" 0
# Coins are 0 until the lobby starts; the first frame starts it and stores 20.
expect field ikerude.money 0
expect store MONEY <absent>
frame
expect field ikerude.money 20
expect store MONEY 20
expect text CoinText コイン:20
# A first run writes neither KOUGO nor TOG.
expect store KOUGO <absent>
expect store TOG <absent>

# The second launch reads the coins back and marks a later run.
boot
frame
expect field ikerude.money 20
expect store KOUGO 2
expect count "-1," store A 200
