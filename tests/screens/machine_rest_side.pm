# A machine at rest from the side, through the glass: paid for, the claw at home.
# Three coins in and a play paid for; the rig roll comes out fair.
frame 2
call gui.makemoney
click PayButton
frame 2
random next 1
click SideViewButton
frame 2
