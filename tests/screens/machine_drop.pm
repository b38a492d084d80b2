# After pay.pm: A machine mid-drop: the claw moved over the pile, its arms open, on
# its way down, the aim spot under it.
# Over the middle of the pile: right for 1.6 s, back for 1.9 s.
press RightButton
wait 1.6
release RightButton
press BackButton
wait 1.9
release BackButton
wait 1.4
