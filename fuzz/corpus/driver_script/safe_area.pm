# Panels keep to the screen's safe area, and the frame-rate readout.

# A screen that is safe all over: the anchors span it, (0, 0) to (1, 1).
boot
frame
expect field Canvas/Rect.anchor_min 0,0
expect field Canvas/Rect.anchor_max 1,1

# A notched phone: 132 pixels at the top and 102 at the bottom are covered.
# The anchors follow on the first frame that sees the new safe area, and the
# layout with them: the coins sit under the notch, not in it.
screen 1080 2340
safe-area 0 102 1080 2106
frame
expect-near field Canvas/Rect.anchor_min 0,0.0435897 0.000001
expect-near field Canvas/Rect.anchor_max 1,0.9435897 0.000001

# Turned on its side, the notch is on the left.
screen 2340 1080
safe-area 132 0 2106 1080
frame
expect-near field Canvas/Rect.anchor_min 0.0564103,0 0.000001
expect-near field Canvas/Rect.anchor_max 0.9564103,1 0.000001

# A scene built under that safe area starts inside it, before its first frame.
load Loginsignin
expect-near field Canvas/Rect.anchor_min 0.0564103,0 0.000001

# Back to a plain screen: the whole of it is safe again.
screen 720 1280
frame
expect field Canvas/Rect.anchor_min 0,0
expect field Canvas/Rect.anchor_max 1,1

# The frame-rate readout reads 0 until its first sample, which comes once half
# a second has passed since the launch and counts every frame since: 31
# frames in 0.5 s. Later samples each cover at least half a second, taken on
# the first frame that reaches it (below, 26 frames in 0.5167 s).
boot
load a
frame
expect text FrameRate 0
frame 29
expect text FrameRate 0
frame
expect text FrameRate 62
expect field sas.frameCount 0
frame 30
expect text FrameRate 60
frame 26 0.02
expect text FrameRate 50.32258

# A readout that starts late takes its first sample on its first frame, over
# the whole time since the launch: one frame in 11.537 s.
wait 10
load b
frame
expect-near text FrameRate 0.08668 0.00001
