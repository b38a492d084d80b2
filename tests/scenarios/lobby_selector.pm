# The lobby's stage selector: the three cards and their wrap over the five
# machines, quick presses during a slide, the play control, and the collect
# counts read from the stored tally.

# Stage 1's prizes all won and all sold again (0), one stage 2 prize owned,
# two stage 5 prizes won (one of them sold), stages 3 and 4 never played.
store set MONEY text 7
store set ni text ""
store set A text "-1,0,0,0,0,0,0,-1,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,3,-1,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,"
boot
frame

# The strip rests where the scene lays out the card window; start-up records
# that place, and every slide must end there again.
expect field ikerude.pos 0,302,0
expect pos CardStrip 0,302,0
# At start the centre card is stage 1, the previous card stage 5.
expect field dosimo.stage 1
expect text ikerude.sta "ステージ1 ノーマル台"
expect text ikerude.syou "消費コイン 1"
expect text ikerude.souba "商品相場 3コイン"
expect picture ikerude.image stage1
expect text ikerude.statugi "ステージ2 レアカプセル台"
expect picture ikerude.image2 stage2
expect text ikerude.stamae "ステージ5 アーム最強台"
expect text ikerude.syoumae "消費コイン 2"
expect text ikerude.soubamae "商品相場 5コイン"
expect picture ikerude.image3 stage5
# Won-then-sold prizes still count as collected.
expect text ikerude.col "コレクト率 6/6"
expect text ikerude.coltugi "コレクト率 1/6"
expect text ikerude.colmae "コレクト率 2/6"

# Back from stage 1 wraps to stage 5; its next card is stage 1 again.
click PrevStageButton
expect field dosimo.stage 5
wait 0.6
expect text ikerude.sta "ステージ5 アーム最強台"
expect text ikerude.col "コレクト率 2/6"
expect picture ikerude.image stage5
expect text ikerude.statugi "ステージ1 ノーマル台"
expect text ikerude.syoutugi "消費コイン 1"
expect text ikerude.coltugi "コレクト率 6/6"
expect picture ikerude.image2 stage1
expect text ikerude.stamae "ステージ4 丸見え台"
expect pos CardStrip 0,302,0
# Forward from stage 5 wraps to stage 1.
click NextStageButton
expect field dosimo.stage 1
wait 0.6
expect text ikerude.sta "ステージ1 ノーマル台"

# Five presses forward, each slide allowed to finish, come back to stage 1;
# on the way, a stage never played shows 0.
click NextStageButton
wait 0.6
click NextStageButton
wait 0.6
expect text ikerude.sta "ステージ3 S賞確定台"
expect text ikerude.col "コレクト率 0/6"
expect text ikerude.souba "商品相場 7コイン"
# Each card's sticker is its own machine's top prize, the neighbours' too.
expect picture CardCentre/CardPicture/CardPrize 1s3
expect picture CardNext/CardPicture/CardPrize s4
expect picture CardPrev/CardPicture/CardPrize s2
click NextStageButton
wait 0.6
expect text ikerude.sta "ステージ4 丸見え台"
# Two quick presses from stage 4: the second starts while the first slide
# runs. Each press moves the number at once, so both slides end on stage 1,
# with the strip back at rest.
click NextStageButton
frame 5
expect field dosimo.stage 5
click NextStageButton
expect field dosimo.stage 1
wait 0.6
expect text ikerude.sta "ステージ1 ノーマル台"
expect text ikerude.stamae "ステージ5 アーム最強台"
expect text ikerude.statugi "ステージ2 レアカプセル台"
expect picture ikerude.image stage1
expect pos CardStrip 0,302,0
# Every slide played the click.
expect plays LobbySound 7

# The play control pressed during a slide enters the machine that slide
# brings in, not the one still on screen.
click NextStageButton
frame 3
expect text ikerude.sta "ステージ1 ノーマル台"
click PlayButton
frame
expect scene stage2_n

# Back in the lobby: built afresh on stage 1.
load saisyo
frame
expect field dosimo.stage 1
expect text ikerude.sta "ステージ1 ノーマル台"
click PrevStageButton
click PlayButton
frame
expect scene stage5_n

# No tally stored: no prize ever won, every card shows 0.
store delete A
boot
frame
expect text ikerude.col "コレクト率 0/6"
expect text ikerude.coltugi "コレクト率 0/6"
expect text ikerude.colmae "コレクト率 0/6"
expect field ikerude.hazure[5] 0
