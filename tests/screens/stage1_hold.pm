# After pay.pm: Stage 1 with the claw at the top of its lift, the capsule it
# caught off the pile hanging in its prongs and the close view in on it, the
# moment a player remembers. Right for 2.71 s, back for 2.71 s.
press RightButton
wait 2.71
release RightButton
press BackButton
wait 2.71
release BackButton
wait 9.5
expect-near pos ball15 "-0.87,6.55,-0.84" 0.3
