# What the chute does with each body that lands in it, on the real scenes.
boot
frame
load stage1_n
frame
# A first win: the prize, its picture, the first-win text, the tally -1 -> 1 stored at once.
touch @del E
frame
expect shown WinPanel true
expect text WinTitle "E賞 スライム"
expect picture WinImage e1
expect shown WinFirst true
expect field ransu.gomi[1] 1
expect plays WinSound 1
expect text PrizeOwned "(所有済み ×1)"
# A second win of the same prize: 2, without the first-win text.
touch @del E
frame
expect field ransu.gomi[1] 2
expect shown WinFirst false
click ResultClose
expect shown WinPanel false
# A blank: the miss sound and panel, the tally unchanged but stored.
touch @del hazure
frame
expect shown MissPanel true
expect shown WinPanel false
expect plays MissSound 1
expect field ransu.gomi[1] 2
click MissClose
# The next scene sees what the chute stored.
load saisyo
expect field dosimo.gomi[1] 2
# Stage 3: an "S" body wins the variant drawn; an "E" body only sounds the win.
load stage3_n
frame
random next 4
touch @del S
frame
expect field del.suuji 4
expect shown WinPanel true
expect field ransu.gomi[16] 1
click ResultClose
random next 2
touch @del E
frame
expect field del.suuji 2
expect shown WinPanel false
expect shown MissPanel false
expect plays WinSound 2
