# The lobby with the tidy-up button held down: the pressed look.
frame 2
expect text CoinText コイン:20
press TidyButton
