load LogOut
frame 2
click DeleteAccountButton
frame 2
