# After pay.pm: Stage 2 with the claw lifting the capsule it caught.
# Right for 2.8 s, back for 1.9 s.
press RightButton
wait 2.8
release RightButton
press BackButton
wait 1.9
release BackButton
wait 6.6
expect-near pos ball41 "-0.99,2.38,-0.08" 0.3
