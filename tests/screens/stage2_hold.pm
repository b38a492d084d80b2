# After pay.pm: Stage 2 with the claw at the top of its lift, the capsule it
# caught off the pile hanging in its prongs and the close view in on it, the
# moment a player remembers. Right for 2.5 s, back for 2.5 s.
press RightButton
wait 2.5
release RightButton
press BackButton
wait 2.5
release BackButton
wait 9.5
expect-near pos ball15 "-0.79,6.53,-0.74" 0.3
