# The lobby's connectivity panel: decided when the lobby starts and on each
# retry, from the device's own view of its network, and at no other time.

# Offline at start: the panel shows; a retry while still offline keeps it;
# a retry once the network is back hides it.
network none
boot
frame
expect shown OfflinePanel true
expect logged "ネットワークに未接続だっ! 通信環境をチェック!" 1
click OfflineRetry
expect shown OfflinePanel true
expect logged "ネットワークに未接続だっ!" 2
network lan
frame 30
expect shown OfflinePanel true
click OfflineRetry
expect shown OfflinePanel false
expect logged "ネットワークに接続されているよ!" 1

# Online at start: hidden, and a later loss shows nothing until the next start.
boot
frame
expect shown OfflinePanel false
network none
frame 60
expect shown OfflinePanel false
load saisyo
frame
expect shown OfflinePanel true

# The carrier's data network counts as reachable.
network carrier
boot
frame
expect shown OfflinePanel false
