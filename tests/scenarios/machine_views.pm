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
expect field Camera.field_of_view 24
expect field Camera.lens_zoom 1
# A wide window widens it to 86 degrees for good, and the framing shows the
# authored 24 all the same through a larger lens image (tan 43 / tan 12).
screen 1280 720
boot
frame
load stage1_n
frame 2
expect field Camera.field_of_view 86
expect-near field Camera.lens_zoom 4.387 0.005
screen 720 1280
frame 2
expect field Camera.field_of_view 86
