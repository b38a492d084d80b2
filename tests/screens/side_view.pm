# Run after a state's script: the same machine from the side, through the glass.
click SideViewButton
frame 2
