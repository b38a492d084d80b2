# The pause menu and the player's settings: what the panel shows is what the
# store keeps, each value stays in its range, and a damaged stored value is
# shown (and used) within it.

# ------------------------------------------------------------- pause menu
boot
frame
click NoticeClose
call PauseMenu.open
frame
expect shown PauseMenuPanel true
# Escape on the open menu is its resume button's shortcut.
click PauseResume
frame
expect shown PauseMenuPanel false
expect shown SettingsPanel false
# The settings take the menu's place and give it back.
call PauseMenu.open
click PauseSettings
frame
expect shown PauseMenuPanel false
expect shown SettingsPanel true
click SettingsClose
frame
expect shown SettingsPanel false
expect shown PauseMenuPanel true
expect field PauseMenu.quit_asked false
# The page hides its quit button (a page cannot close itself), so the script
# runs the button's operation, the same in the window and in the page.
call PauseMenu.quit
expect field PauseMenu.quit_asked true

# ---------------------------------------------------------------- values
boot
frame
call PauseMenu.open_settings
expect text SettingsVolumeValue 10
expect text SettingsScaleValue 100%
expect store sound_volume <absent>
# Louder at the top and smaller at the bottom change nothing.
click SettingsLouder
expect store sound_volume 10
click SettingsQuieter
click SettingsQuieter
expect text SettingsVolumeValue 8
expect store sound_volume 8
click SettingsMuteToggle
expect store sound_muted 1
click SettingsFullscreenToggle
expect store fullscreen 1
click SettingsBigger
click SettingsBigger
expect text SettingsScaleValue 150%
expect store window_scale 150
# Kept across a launch, and on a machine's panel too.
boot
frame
expect text SettingsVolumeValue 8
expect field SettingsMuteToggle/Toggle.value true
expect field SettingsFullscreenToggle/Toggle.value true
load stage1_n
frame
expect text SettingsScaleValue 150%

# ------------------------------------------------- damaged stored values
store set sound_volume int 99
store set window_scale int -5
boot
frame
call PauseMenu.open_settings
expect text SettingsVolumeValue 10
expect text SettingsScaleValue 50%
click SettingsSmaller
expect store window_scale 50
store set sound_volume int -3
boot
frame
call PauseMenu.open_settings
expect text SettingsVolumeValue 0
click SettingsQuieter
expect store sound_volume 0
