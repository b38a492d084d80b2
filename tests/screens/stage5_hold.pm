# After pay.pm: Stage 5 with the claw lifting the capsule it caught off the
# pile. Right for 2.3 s, back for 2.71 s.
press RightButton
wait 2.3
release RightButton
press BackButton
wait 2.71
release BackButton
wait 7.6
expect-near pos ball66 "-0.51,2.23,-0.86" 0.3
