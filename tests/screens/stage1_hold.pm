# After pay.pm: Stage 1 with the claw lifting the capsule it caught off the
# pile. Right for 2.71 s, back for 2.71 s.
press RightButton
wait 2.71
release RightButton
press BackButton
wait 2.71
release BackButton
wait 7.6
expect-near pos ball62 "-0.97,2.2,-0.91" 0.3
