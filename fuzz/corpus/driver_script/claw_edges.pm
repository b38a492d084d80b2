# The claw's edge cases, through machine 2's real scene.
boot
frame
load stage2_n
frame
# The very first entry into the home zone (at scene start) sets no "okaeri".
expect param ClawRig okaeri false
# Holding right past the limit: the claw stops at -1.8 (at most one frame's
# step beyond it) and the travel sound plays on until the release.
call gui.kesi
random next 1
press RightButton
wait 4
expect-near pos Claw -1.8,7.315,1.8 0.017
expect playing TravelSound true
# A second press draws again; "deta", once set, stays set.
release RightButton
frame
expect field oya.atarikana 1
expect param ClawRig deta false
random next 5
call oya.migid
expect field oya.atarikana 5
call oya.migiu
# Back with the claw at the right limit: it stops at -1.8 in z as well.
press BackButton
wait 4
release BackButton
frame
expect-near field oya.p -1.8,7.315,-1.8 0.017
expect field oya.yarase 1
# Contacts: a wall first changes nothing; the next body sets go2, once.
touch Claw kabe
frame
expect param ClawRig go2 false
expect field oya.itido false
touch Claw hazure
frame
expect param ClawRig go2 true
expect field oya.itido true
untouch Claw hazure
untouch Claw kabe
frame
# The rest of the play: rigged, the claw comes home with nothing.
wait 30
expect shown StartPanel true
expect field oya.itido false
# Leaving by "change" keeps the rig value; the next machine starts with it.
call run.change
frame
expect scene saisyo
load stage5_n
frame
expect field oya.atarikana 5
# On stage 5 a press never rigs the play: the value becomes 1 with no draw.
call oya.migid
expect field oya.atarikana 1
