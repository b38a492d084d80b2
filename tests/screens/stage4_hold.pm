# After pay.pm: Stage 4 with the claw lifting a boxed E prize.
# Over the middle of the pile: right for 1.9 s, back for 2.2 s.
press RightButton
wait 1.9
release RightButton
press BackButton
wait 2.2
release BackButton
wait 6.6
expect-near pos prize2 "0.06,2.48,-0.44" 0.3
