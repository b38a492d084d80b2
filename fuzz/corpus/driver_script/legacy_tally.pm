# A tally stored by the earlier 102-field format, without the marker "ni".
store set A text "5,3,0,-1,2,1,7,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,9,"
boot
# 102 fields kept as they were, then 98 fields of -1.
expect count , store A 200
expect field dosimo.gomi[0] 5
expect field dosimo.gomi[1] 3
expect field dosimo.gomi[2] 0
expect field dosimo.gomi[6] 7
expect field dosimo.gomi[101] 9
expect field dosimo.gomi[102] -1
expect field dosimo.gomi[199] -1
expect store ni ""
expect logged "legacy tally extended by 98" 1

# Once "ni" is present the tally is never extended again.
boot
expect count , store A 200
expect logged "legacy tally extended" 1
