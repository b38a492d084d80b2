# The account screens (with a long name and a long password typed in), the
# ad test pages "a" and "b", and the tidy-up screen.
load Loginsignin
frame 2
expect layout faults none
type UserNameInput "とてもながいなまえのプレイヤーさんですよろしく"
type PassWordInput "abcdefghijklmnopq"
frame
expect layout faults none
load LogOut
frame 2
expect layout faults none
load a
frame 2
expect layout faults none
load b
frame 2
expect layout faults none
load seiri
frame 2
expect layout faults none
