# The ad panel: the scene's ad buttons show the live placements' ads, and the
# getting-ready covers follow the ready flags about once a second.

# On the first frame each cover already matches its flag (true: no ad yet).
boot
frame
expect shown lock1 true
expect shown lock2 true
expect field AD_GUI.ad AD
expect field AD_GUI.button3 reward_button2

# A press while no ad is ready does nothing.
click reward_button
click reward_button2
frame
expect ad shown none

# The ads load after 1 s; the covers follow at the next refresh, within a second.
wait 1.1
expect field REWARD.rewardnow false
expect shown lock1 false
expect shown lock2 false

# An ad that opens covers its button again within a second; the reward pays
# into the lobby's balance.
click reward_button2
frame
expect ad shown rewarded
expect field REWARD2.rewardnow2 true
expect shown lock2 false
wait 1
expect shown lock2 true
expect shown lock1 false
ad finish
frame
expect field ikerude.money 25
wait 1.1
expect field REWARD2.rewardnow2 false
wait 1
expect shown lock2 false

# The interstitial button, in the options panel, shows the interstitial and
# pays nothing.
click OptionButton
click inter_button
frame
expect ad shown interstitial
ad finish
frame
expect field ikerude.money 25

# After the lobby is loaded again (bringing a copy of the ad holder), the new
# panel works with the placements that stayed alive.
load saisyo
frame
frame
expect field AD_GUI.ad AD
click reward_button
frame
expect ad shown rewarded
ad finish
frame
expect field ikerude.money 28

# Outside the lobby the second rewarded button and its cover are neither
# looked up nor changed, even where the scene has them, and that button
# shows nothing.
load b
frame
expect field AD_GUI.button3 <none>
expect field AD_GUI.jyunbi2 <none>
wait 1.1
expect field REWARD2.rewardnow2 false
expect shown lock2 true
expect shown lock1 false
click reward_button2
frame
expect ad shown none
click OtherPageButton
frame
expect scene a

# In a machine, the add-coins panel carries the rewarded button: the player
# short of coins watches an ad and can play.
store set MONEY text 0
boot
frame
load stage1_n
frame
expect shown ShopPanel false
call gui.kesi
frame
expect shown ShopPanel true
wait 1.1
expect shown lock1 false
click reward_button
frame
expect ad shown rewarded
ad finish
frame
expect field ikerude.money 3
expect store MONEY 3
call gui.tuikatoji
call gui.kesi
frame
expect field ikerude.money 2
