# Turning the machine's view: held buttons turn 150 degrees a second; the
# snaps overwrite the angles and turning goes on from there.
boot
frame
load stage1_n
frame
expect field no.taiyo 0,0,0
press TurnLeftButton
wait 0.6
expect-near field no.taiyo 0,-90,0 0.01
call un.yoko
frame
expect-near field no.taiyo 0,-92.5,0 0.01
release TurnLeftButton
click FrontViewButton
frame
expect field no.taiyo 0,0,0
# The camera keeps its authored field of view on the reference canvas.
expect field Camera.field_of_view 40
