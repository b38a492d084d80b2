# After pay.pm: Stage 5 with the claw lifting the capsule it caught.
# Right for 2.8 s, back for 1.9 s.
press RightButton
wait 2.8
release RightButton
press BackButton
wait 1.9
release BackButton
wait 6.6
expect-near pos ball30 "-1.0,2.49,-0.10" 0.3
