load LogOut
frame 2
