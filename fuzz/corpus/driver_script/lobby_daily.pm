# The daily check against the date endpoint (the driver answers its
# requests): the day as shifted by 4 hours, the five reminders it schedules,
# when the bonus panel shows and what closing it grants, a bonus shown and
# not yet taken coming back, and the failures that must store nothing.
store set MONEY text 10
store set TOG int 10

# -------------------------------------------------------------- first check ever
# 19:00 by the endpoint's clock is 23:00 of the shifted day: one hour to the
# next day boundary.
web reply "2026-12-23 19:00:00"
boot
frame
expect requests 1
expect store LastGetDate <absent>
frame 3
expect field date2.judge_type TODAY_LOGIN
expect store LastGetDate 20261223
expect shown BonusPanel false
expect store BonusDue <absent>
expect field date2.hajime false
expect field date2.jikan 3600
expect scheduled 5
expect notification 1 "kaku1|ぷるもち|ボーナスコインが配布されました!|1|icon_0|icon_1|3630"
expect notification 2 "kaku1|ぷるもち|ボーナスコインが配布されました!|2|icon_0|icon_1|90030"
expect notification 3 "kaku1|ぷるもち|ボーナスコインが配布されました!|3|icon_0|icon_1|176430"
expect notification 4 "kaku1|ぷるもち|久しぶりに遊びませんか?|4|icon_0|icon_1|867630"
expect notification 5 "kaku1|ぷるもち|久しぶりに遊びませんか?|5|icon_0|icon_1|2595630"
expect channel kaku1 "kaku1|kaku|bonus|4"

# A second check on the same shifted day, on the return from the background:
# no panel, and the reminders replaced rather than added to.
app pause
app resume
frame 3
expect requests 2
expect field date2.judge_type ALREADY_LOGIN
expect shown BonusPanel false
expect scheduled 5
expect notification 6 <none>

# The first reminder's time comes (the device's clock moves with the frames):
# it is delivered and marked shown; the others wait.
frame 363 10
expect scheduled 4
expect notification 1 "kaku1|ぷるもち|ボーナスコインが配布されました!|1|icon_0|icon_1|3630|shown"

# -------------------------------------------------------------- the 20:00 boundary
# 19:59:59 is still the same shifted day, one second before the boundary.
web reply "2026-12-23 19:59:59"
boot
frame 4
expect field date2.judge_type ALREADY_LOGIN
expect shown BonusPanel false
expect field date2.jikan 1
# 20:01 is the next day: the bonus panel shows, and is remembered as due.
web reply "2026-12-23 20:01:00"
boot
frame 4
expect field date2.judge_type TODAY_LOGIN
expect store LastGetDate 20261224
expect shown BonusPanel true
expect store BonusDue 20261224
expect field date2.jikan 86340
expect notification 1 "kaku1|ぷるもち|ボーナスコインが配布されました!|1|icon_0|icon_1|86370"

# Back from the background with the panel open: hidden at once, without
# coins; the new check finds the bonus still due and shows it again.
app pause
app resume
expect shown BonusPanel false
expect field ikerude.money 10
frame 3
expect field date2.judge_type ALREADY_LOGIN
expect shown BonusPanel true
# A relaunch on the same day shows it again too.
boot
frame 4
expect shown BonusPanel true
expect field ikerude.money 10
# Taking it adds exactly 5, stored at once (no frame in between) together
# with the bonus no longer being due.
click BonusClose
expect shown BonusPanel false
expect field ikerude.money 15
expect store MONEY 15
expect store BonusDue 0
# Taken: it does not come back that day, neither on resume nor at a relaunch.
app pause
app resume
frame 3
expect requests 7
expect shown BonusPanel false
boot
frame 4
expect shown BonusPanel false
expect field ikerude.money 15

# -------------------------------------------------------------- midnight exactly
# 20:00:00 is the shifted midnight: a whole day to the next boundary, of
# which only the hours, minutes and seconds count: reminder 1 fires 30 s
# after scheduling.
web reply "2026-12-24 20:00:00"
boot
frame 4
expect store LastGetDate 20261225
expect field date2.jikan 0
expect notification 1 "kaku1|ぷるもち|ボーナスコインが配布されました!|1|icon_0|icon_1|30"
expect notification 2 "kaku1|ぷるもち|ボーナスコインが配布されました!|2|icon_0|icon_1|86430"
click BonusClose

# -------------------------------------------------------------- a stored day from the future
store set LastGetDate int 20270101
web reply "2026-12-23 19:00:00"
boot
frame 4
expect field date2.judge_type ERROR_LOGIN
expect shown BonusPanel false
expect store LastGetDate 20261223
expect field ikerude.money 20

# -------------------------------------------------------------- failures
# A failed request: nothing stored, no panel, the earlier reminders kept.
# (A success here would show the panel: the stored day is earlier.)
store set LastGetDate int 20261201
web error "connection refused"
boot
frame 4
expect logged "the date request failed: connection refused" 1
expect store LastGetDate 20261201
expect shown BonusPanel false
expect field date2.hajime true
expect field date2.judge_type FIRST_USER_LOGIN
expect scheduled 5
expect requests 11
# No completed check in this visit: the return from the background does not retry.
app pause
app resume
frame 4
expect requests 11
# A new lobby start does: here the way back from a machine.
web reply "2026-12-23 19:00:00"
click PlayButton
frame
expect scene stage1_n
click HomeButton
click ConfirmYes
frame
expect scene saisyo
frame 4
expect requests 12
expect shown BonusPanel true
expect store LastGetDate 20261223

# A reply that is not a date and time ends the check at the parse.
store set LastGetDate int 20261201
web reply "<html>busy</html>"
boot
frame 4
expect logged "not a date and time: '<html>busy</html>'" 1
expect store LastGetDate 20261201
expect shown BonusPanel false
expect field date2.hajime true
expect notification 1 "kaku1|ぷるもち|ボーナスコインが配布されました!|1|icon_0|icon_1|3630"
