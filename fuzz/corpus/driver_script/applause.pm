# The bonus pad of machine 4 applauds a "kesu" body that rests on it for 1.5 s
# without a break, once per visit.
boot
frame
load stage4_n
frame
touch BonusPad kesu
wait 1.4
untouch BonusPad kesu
frame
expect field imi.no false
expect-near field imi.time 0 0.001
touch BonusPad kesu
wait 1.4
expect plays ApplauseSound 0
wait 0.2
expect plays ApplauseSound 1
expect field imi.no true
untouch BonusPad kesu
touch BonusPad kesu
wait 2
expect plays ApplauseSound 1
