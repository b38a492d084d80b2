# After pay.pm: A machine with the claw lifting what it caught.
# Over the middle of the pile: right for 2.8 s, back for 1.9 s.
press RightButton
wait 2.8
release RightButton
press BackButton
wait 1.9
release BackButton
wait 6.6
