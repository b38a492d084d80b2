# Stage 4 with the claw lifting what it caught.
# Three coins in and a play paid for; the rig roll comes out fair.
frame 2
call gui.makemoney
click PayButton
frame 2
random next 1
# Over the middle of the pile: right for 2.8 s, back for 2.8 s.
press RightButton
wait 2.8
release RightButton
press BackButton
wait 2.8
release BackButton
wait 6.6
