# With "ni" present, even empty, no fields are appended, whatever the length of "A".
store set ni text ""
store set A text "1,2,3,"
boot
expect store A 1,2,3,
expect field dosimo.gomi[2] 3
# Missing fields read as -1, with one diagnostic line.
expect field dosimo.gomi[3] -1
expect field dosimo.gomi[199] -1
expect logged "tally text: 197 of 200 fields missing" 1

# A text with more than 200 fields is stored back unchanged by the lobby load.
store set A text "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,4,4,4,"
boot
expect count , store A 203
expect field dosimo.gomi[199] -1
# save2 rebuilds exactly 200 fields.
call dosimo.save2
expect count , store A 200
expect length store A 600
