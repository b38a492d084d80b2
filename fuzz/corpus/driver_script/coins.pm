# The coin balance's stored text reads back exactly.
store set MONEY text 25
boot
frame
expect field ikerude.money 25
expect store MONEY 25
expect text CoinText コイン:25
call ikerude.save
expect store MONEY 25

# Large balances keep every coin: no exponent, no rounding.
store set MONEY text 16777216
boot
frame
expect store MONEY 16777216
expect text CoinText コイン:16777216
# Above 16,777,216 single coins still count (a float balance dropped them).
call ikerude.pluscoin
expect field ikerude.money 16777221
expect store MONEY 16777221
frame
expect text CoinText コイン:16777221

# A text written in exponent form by an earlier version reads as its value.
store set MONEY text 1E+07
boot
frame
expect field ikerude.money 10000000
expect store MONEY 10000000

# A text that is not a finite number counts as a first run: 20 coins, one
# diagnostic line, and no KOUGO.
store delete KOUGO
store set MONEY text "12abc"
boot
frame
expect field ikerude.money 20
expect store MONEY 20
expect logged "12abc" 1
expect store KOUGO <absent>

# The periodic save runs once a second while the lobby runs.
store set MONEY text 5
boot
frame
expect store MONEY 5
store set MONEY text 999
frame 58
expect store MONEY 999
frame 3
expect store MONEY 5
