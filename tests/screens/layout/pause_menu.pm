# The pause menu and the settings it leads to, over the scene walked before.
call PauseMenu.open
expect layout faults none
click PauseSettings
expect layout faults none
click SettingsClose
click PauseResume
