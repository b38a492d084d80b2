# A machine paid for, the claw at home: three coins in and a play paid for;
# the rig roll comes out fair. The state scripts run after it.
frame 2
call gui.makemoney
click PayButton
frame 2
random next 1
