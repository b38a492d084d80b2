# After pay.pm: Stage 1 with the claw lifting the capsule it caught.
# Right for 1.6 s, back for 1.9 s.
press RightButton
wait 1.6
release RightButton
press BackButton
wait 1.9
release BackButton
wait 6.6
expect-near pos ball37 "0.15,2.49,-0.10" 0.3
