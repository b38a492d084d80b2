# The ad placements on the local ad network: one live instance each, loads
# that retry after 2, 4, 6, 8 ... seconds, shows, rewards, and the banner.
# A load takes 1 s (the default latency); `ad load` / `ad show` decide what
# the next loads and shows of a placement bring.

# Both ready flags read true before anything has started; the copies of a
# first launch are the live ones, and they set the audio levels.
boot
expect field REWARD.rewardnow true
expect field REWARD2.rewardnow2 true
expect ad requests reward 0
frame
expect volume 0.6
expect ad volume 0.45
expect ad requests banner 1
expect ad requests interstitial 1
expect ad requests reward 1
expect ad requests reward2 1

# A show before the first load completes does nothing: no ad, no new request,
# the flag and the delay as they were.
call REWARD.RewardShow
call INTER.InterShow
frame
expect ad shown none
expect field REWARD.rewardnow true
expect field REWARD.rewardtime 2
expect ad requests reward 1
wait 1.1
expect field REWARD.rewardnow false
expect field REWARD2.rewardnow2 false
expect ad banner shown

# Three failed loads are retried after 2, 4 and 6 seconds, a fourth after 8;
# the delay then keeps its value through a successful load until a show.
ad load reward fail fail fail fail
boot
frame
expect ad requests reward 1
wait 2.9
expect ad requests reward 1
expect field REWARD.rewardtime 4
wait 0.2
expect ad requests reward 2
wait 4.8
expect ad requests reward 2
wait 0.2
expect ad requests reward 3
wait 6.8
expect ad requests reward 3
wait 0.2
expect ad requests reward 4
wait 8.8
expect ad requests reward 4
wait 0.2
expect ad requests reward 5
expect field REWARD.rewardtime 10
expect field REWARD.rewardnow true
wait 1
expect field REWARD.rewardnow false
expect field REWARD.rewardtime 10

# Loading the lobby again brings copies of the placements: they remove
# themselves without a request, and the live ones keep their ad, flag and
# delay.
load saisyo
frame
expect ad requests reward 5
expect ad requests banner 1
expect field REWARD.rewardtime 10
expect field REWARD.rewardnow false
expect count "AD" field AD_GUI.ad 1
frame
expect shown AD true

# The show finds the loaded ad: the delay goes back to 2, the flag turns true
# on opening, and the reward pays 3 coins whatever the network reports. The
# ad scene "a" has no periodic save of its own, so "MONEY" is written by the
# reward itself, at once.
load a
frame
expect field ikerude.money 20
call REWARD.RewardShow
expect field REWARD.rewardtime 2
frame
expect ad shown rewarded
expect field REWARD.rewardnow true
expect ad closable false
wait 5
expect ad closable true
expect field ikerude.money 23
expect store MONEY 23
expect logged "HandleRewardedAdRewarded event received for 10 coins" 1
ad close
frame
expect ad shown none
expect ad requests reward 6
wait 1.1
expect field REWARD.rewardnow false

# The second placement pays 5, stored at once; finishing an ad before its
# countdown has run still pays once.
call REWARD2.RewardShow
frame
ad finish
frame
expect field ikerude.money 28
expect store MONEY 28
expect ad shown none

# A rewarded ad that fails to show is requested again after the delay the
# show has just set (2 s); the flag stays false meanwhile, so a show then
# does nothing.
ad show reward fail
call REWARD.RewardShow
frame
expect ad shown none
expect field REWARD.rewardnow false
expect field REWARD.rewardtime 4
call REWARD.RewardShow
frame
expect ad shown none
expect ad requests reward 6
wait 2
expect ad requests reward 7
wait 1.1
expect field REWARD.rewardnow false

# The interstitial: its close control comes after 2 s; closing it releases
# it and requests the next at once.
call INTER.InterShow
frame
expect ad shown interstitial
wait 1.8
expect ad closable false
wait 0.3
expect ad closable true
ad close
frame
expect ad shown none
expect ad requests interstitial 2
expect field ikerude.money 28

# An interstitial that fails to show is handled like a failed load: it is
# requested again after the delay, so the placement holds an ad again.
wait 1.1
ad show interstitial fail
call INTER.InterShow
frame
expect ad shown none
expect field INTER.intertime 4
wait 2.1
expect ad requests interstitial 3
wait 1.1
call INTER.InterShow
frame
expect ad shown interstitial
ad finish
frame

# Failed interstitial loads retry 2, 4, ... like the rewarded ones.
ad load interstitial fail fail
boot
frame
wait 3.1
expect ad requests interstitial 2
expect field INTER.intertime 4
wait 5
expect ad requests interstitial 3
expect field INTER.intertime 6

# A banner that fails to load is never requested again.
ad load banner fail
boot
frame
wait 1.1
expect ad banner failed
wait 60
expect ad requests banner 1
expect ad banner failed
