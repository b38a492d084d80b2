# After pay.pm: Stage 3 with the claw lifting an S prize off the moving stage.
# Over the stage's middle: right for 1.9 s, back for 2.8 s.
press RightButton
wait 1.9
release RightButton
press BackButton
wait 2.8
release BackButton
wait 6.6
expect-near pos SPrize5 "-0.26,2.73,-1.0" 0.3
