# After pay.pm: Stage 2 with the claw lifting the capsule it caught off the
# pile. Right for 2.29 s, back for 2.7 s.
press RightButton
wait 2.29
release RightButton
press BackButton
wait 2.7
release BackButton
wait 7.6
expect-near pos ball30 "-0.46,2.03,-0.98" 0.3
