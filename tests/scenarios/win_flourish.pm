# Wins that feel like wins: the rank shown large in its own colour, more
# confetti for better prizes; a play that brings nothing gets a short note.
boot
frame
load stage1_n
frame 2
touch @del S
frame
expect shown WinPanel true
# The fanfare starts in the frame the card pops in.
expect plays WinSound 1
expect text WinRankLetter S
expect field WinFlourish.badge WinRankBadge
expect field Confetti.amount 40
click ResultClose
frame 2
touch @del E
frame
expect text WinRankLetter E
expect field Confetti.amount 6
# The confetti is gone within its 1.6 s, and its pieces with it.
wait 2
expect shown WinPanel true
click ResultClose
frame

# A paid play that ends with the start panel back and nothing in the chute.
expect shown GrabNote false
click PayButton
frame
expect shown StartPanel false
call gui.modo
frame
expect shown GrabNote true
wait 2
expect shown GrabNote false

# A play that ends in a win or a miss gets no note.
click PayButton
frame
touch @del hazure
frame
expect shown MissPanel true
expect plays MissSound 1
click ResultClose
call gui.modo
frame 2
expect shown GrabNote false
# The coins paid are the game's, untouched by the flourishes: 20 - 2.
expect field ikerude.money 18
