# An S prize, a moment after it lands: the card has popped in, confetti flies.
load stage1_n
frame 2
touch @del S
frame 20
