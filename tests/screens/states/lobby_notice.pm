# The notice panel that greets a returning player.
frame
