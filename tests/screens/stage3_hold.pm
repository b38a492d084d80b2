# After pay.pm: Stage 3 with the claw lifting what it caught.
# Over the middle of the pile: right for 1.6 s, back for 1.9 s.
press RightButton
wait 1.6
release RightButton
press BackButton
wait 1.9
release BackButton
wait 6.6
