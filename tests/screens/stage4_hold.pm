# After pay.pm: Stage 4 with the claw lifting what it caught.
# Over the middle of the pile: right for 2.8 s, back for 2.8 s.
press RightButton
wait 2.8
release RightButton
press BackButton
wait 2.8
release BackButton
wait 6.6
