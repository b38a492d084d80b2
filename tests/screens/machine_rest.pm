# A machine at rest: paid for, the claw at home.
# Three coins in and a play paid for; the rig roll comes out fair.
frame 2
call gui.makemoney
click PayButton
frame 2
random next 1
