# One play from the lobby through machine 1 and back, with the real claw and
# physics: paying, the locks that allow one right move and then one back
# move, the drop, a rigged grip that carries nothing home, the panel's return.
boot
frame
expect field ikerude.money 20
load stage1_n
frame
expect shown StartPanel true
expect shown Lock1 false
expect shown Lock2 true
click PayButton
frame
expect field ikerude.money 19
expect store MONEY 19
expect shown StartPanel false
# A roll of 2 rigs the play.
random next 2
press RightButton
frame 30
expect field oya.atarikana 2
expect playing TravelSound true
release RightButton
frame
expect playing TravelSound false
expect shown Lock1 true
expect shown Lock2 false
# The claw moved 0.5 to the right (towards -x), the cable with it.
expect-near pos Claw 1.3,7.315,1.8 0.001
expect-near pos Trolley 1.3,8.866,1.8 0.001
expect param ClawRig deta true
press BackButton
frame 60
release BackButton
frame
expect field oya.yarase 1
expect shown Hako true
expect shown Lock2 true
expect-near field oya.p 1.3,7.315,0.8 0.001
expect plays ArmOpenSound 1
# The claw comes home empty, the start panel is back, the buttons as at the start.
wait 28
expect shown StartPanel true
expect shown Hako false
expect shown Lock1 false
expect shown Lock2 true
expect-near pos Claw 1.8,7.315,1.8 0.001
expect field oya.itido false
expect param ClawRig deta false
expect param ClawRig go4 false
expect shown WinPanel false
expect shown MissPanel false
# Leaving by the home control clears the rig value; the lobby sees the coin spent.
click HomeButton
click ConfirmYes
frame
expect scene saisyo
expect field oya.atarikana 0
expect field ikerude.money 19
