#!/usr/bin/env python3
"""Writes the lobby scene, scenes/saisyo.scene.

The lobby is mostly repetition: three stage cards with five elements each,
and a collection book of three page slots with six prizes each. This script
lays them out on the 720 x 1280 reference canvas and wires every reference
of ikerude, col, colhatena, date2 and net. Run it again after changing the
layout here; the scene file itself says it is generated.

Layout, top to bottom: the coin readout and the options control; the logo;
the card strip (cards 724 units apart, only the centre one on screen) with
the previous and next controls beside it; the play control between the two
rewarded-ad buttons; the row of lobby controls; the place the banner takes. The panels lie over
all of it in this order, the offline panel topmost.
"""
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "scenes" / "saisyo.scene"

PINK = "#e0607e"
CARD_STEP = 724
PAGE_STEP = 717
PAGE_HEIGHT = 6.2  # the book's strip rests where its slides keep it


class Scene:
    def __init__(self):
        self.lines = []
        self.depth = 0

    def line(self, text):
        self.lines.append("  " * self.depth + text)

    def blank(self):
        self.lines.append("")

    def comment(self, text):
        for part in text.split("\n"):
            self.line("# " + part)

    def obj(self, name, **kw):
        return Obj(self, name, **kw)


class Obj:
    """`with scene.obj(...)` opens an object; nested objects go inside."""

    def __init__(self, scene, name, pos=None, active=None, rect=None, panel=None, text=None,
                 image=None, button=None, extra=None):
        self.scene = scene
        s = scene
        s.line(f"object {name}")
        s.depth += 1
        if active is not None:
            s.line(f"active {'true' if active else 'false'}")
        if pos is not None:
            s.line("position " + " ".join(fmt(v) for v in pos) + (" 0" if len(pos) == 2 else ""))
        if rect is not None:
            component(s, "Rect", rect_fields(*rect))
        if panel is not None:
            component(s, "Panel", panel)
        if image is not None:
            component(s, "Image", [f"picture {image}"])
        if text is not None:
            component(s, "Text", text_fields(*text) if isinstance(text, tuple) else text_fields(text))
        if button is not None:
            component(s, "Button", [f"on_click {b}" for b in (button if isinstance(button, list) else [button])])
        for kind, fields in extra or []:
            component(s, kind, fields)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.scene.depth -= 1


def fmt(v):
    return str(int(v)) if float(v).is_integer() else str(v)


def component(s, kind, fields):
    s.line(f"component {kind}")
    s.depth += 1
    for f in fields:
        s.line(f)
    s.depth -= 1


def rect_fields(size, anchor=(0.5, 0.5), pivot=None):
    """size (w, h) or "stretch"; anchor is a point (both anchors the same)."""
    if size == "stretch":
        return ["anchor_min 0 0", "anchor_max 1 1", "size 0 0"]
    out = [f"anchor_min {fmt(anchor[0])} {fmt(anchor[1])}", f"anchor_max {fmt(anchor[0])} {fmt(anchor[1])}"]
    if pivot is not None:
        out.append(f"pivot {fmt(pivot[0])} {fmt(pivot[1])}")
    out.append(f"size {fmt(size[0])} {fmt(size[1])}")
    return out


def text_fields(value, size=32, color=None, align=None, wrap=None):
    out = [f'text "{value}"', f"size {fmt(size)}"]
    if color:
        out.append(f"color {color}")
    if align:
        out.append(f"align {align}")
    if wrap is not None:
        out.append(f"wrap {'true' if wrap else 'false'}")
    return out


def white_box(radius=24, border=3, color="#ffffff"):
    return [f"color {color}", f"radius {radius}", f"border {border}", f"border_color {PINK}"]


def pink_button(s, name, label, binding, pos, size=(260, 84), anchor=(0.5, 0.5), label_size=34, color=PINK,
                label_color="#ffffff", pivot=None):
    with s.obj(name, pos=pos, rect=(size, anchor, pivot), panel=[f"color {color}", "radius 22"], button=binding):
        with s.obj(name + "Label", rect=("stretch",), text=(label, label_size, label_color)):
            pass


# --------------------------------------------------------------------- the scene

def ad_objects(s):
    s.comment("The ad holder: the first one to start lives for the whole run of the app;\n"
              "the copy a later visit to the lobby brings removes itself. The ad panel\n"
              "comes before the lobby's controllers so that it finds its buttons while\n"
              "every panel is still shown.")
    with s.obj("AD"):
        for kind in ("AD", "BANNER", "INTER", "REWARD", "REWARD2"):
            s.line(f"component {kind}")
    with s.obj("AdPanel"):
        s.line("component AD_GUI")
    s.blank()


def lobby_objects(s):
    s.comment("The lobby's controllers. The tally holder loads the stored progress while\n"
              "the scene is built; the others start with the first frame.")
    with s.obj("Lobby"):
        s.line("component dosimo")
        component(s, "ikerude", [
            "playerScript Lobby", "bota LobbySound", "bot click", "kane CoinText",
            "ugoku CardStrip",
            "sta Canvas/CardWindow/CardStrip/CardCentre/CardTitle", "statugi Canvas/CardWindow/CardStrip/CardNext/CardTitle", "stamae Canvas/CardWindow/CardStrip/CardPrev/CardTitle",
            "syou Canvas/CardWindow/CardStrip/CardCentre/CardCost", "syoutugi Canvas/CardWindow/CardStrip/CardNext/CardCost", "syoumae Canvas/CardWindow/CardStrip/CardPrev/CardCost",
            "souba Canvas/CardWindow/CardStrip/CardCentre/CardMarket", "soubatugi Canvas/CardWindow/CardStrip/CardNext/CardMarket", "soubamae Canvas/CardWindow/CardStrip/CardPrev/CardMarket",
            "col Canvas/CardWindow/CardStrip/CardCentre/CardCollect", "coltugi Canvas/CardWindow/CardStrip/CardNext/CardCollect", "colmae Canvas/CardWindow/CardStrip/CardPrev/CardCollect",
            "image Canvas/CardWindow/CardStrip/CardCentre/CardPicture", "image2 Canvas/CardWindow/CardStrip/CardNext/CardPicture", "image3 Canvas/CardWindow/CardStrip/CardPrev/CardPicture",
            "option OptionPanel", "motimono BookPanel", "dai DaiPanel", "porisi PorisiPanel",
            "bonus BonusPanel", "ad NoticePanel", "rate RatePanel", "rate2 StorePagePanel",
            "toggle NoticeToggle",
        ])
        component(s, "date2", ["playerScript Lobby"])
        book_fields = ["ugoku PageStrip", "playerScript Lobby", "playerScript2 Lobby", "bota LobbySound", "bot click"]
        for slot, suffix in (("PageCentre", ""), ("PageNext", "tugi"), ("PagePrev", "mae")):
            number = {"": "page", "tugi": "tugipage", "mae": "maepage"}[suffix]
            title = {"": "stage", "tugi": "tugistage", "mae": "maestage"}[suffix]
            book_fields.append(f"{number} Canvas/BookPanel/PageStrip/{slot}/PageNumber")
            book_fields.append(f"{title} Canvas/BookPanel/PageStrip/{slot}/PageTitle")
            for k in range(1, 7):
                image = ("image" if k == 1 else f"image{k}") + suffix
                book_fields.append(f"{image} Canvas/BookPanel/PageStrip/{slot}/Cell{k}/CellPicture")
                book_fields.append(f"ko{k}{suffix} Canvas/BookPanel/PageStrip/{slot}/Cell{k}/CellCount")
        component(s, "col", book_fields)
        hatena = ["playerScript Lobby"]
        for slot, field in (("PageCentre", "pic"), ("PageNext", "pictugi"), ("PagePrev", "picmae")):
            hatena.append(f"{field} " + " ".join(f"Canvas/BookPanel/PageStrip/{slot}/Cell{k}/CellHatena" for k in range(1, 7)))
        component(s, "colhatena", hatena)
        component(s, "net", ["inter OfflinePanel"])
    s.blank()
    s.comment("Every click of the lobby plays on this source.")
    with s.obj("LobbySound", extra=[("AudioSource", [])]):
        pass
    s.blank()


def top_bar(s):
    with s.obj("CoinBox", pos=(16, -24), rect=((330, 76), (0, 1), (0, 1)), panel=white_box(20)):
        with s.obj("CoinIcon", pos=(12, 0), rect=((56, 56), (0, 0.5), (0, 0.5)), image="coin"):
            pass
        with s.obj("CoinText", pos=(76, 0), rect=((244, 64), (0, 0.5), (0, 0.5)),
                   text=("コイン:0", 38, None, "left", False)):
            pass
    pink_button(s, "OptionButton", "オプション", "ikerude.optiopen", (-16, -24), size=(220, 76),
                anchor=(1, 1), pivot=(1, 1), label_size=30)
    with s.obj("Logo", pos=(0, -170), rect=((340, 170), (0.5, 1)), image="logo"):
        pass


def stage_cards(s):
    s.comment("The stage selector: a strip of three cards, the centre one on screen.\n"
              "The strip rests at local x 0; a slide moves it one card and snaps back.")
    with s.obj("CardWindow", pos=(0, 55), rect=((720, 620), (0.5, 0.5))):
        with s.obj("CardStrip", rect=((720, 620), (0.5, 0.5))):
            for name, x in (("CardPrev", -CARD_STEP), ("CardCentre", 0), ("CardNext", CARD_STEP)):
                with s.obj(name, pos=(x, 0), rect=((600, 600), (0.5, 0.5)), panel=white_box(36, 4)):
                    with s.obj("CardTitle", pos=(0, -28), rect=((560, 56), (0.5, 1), (0.5, 1)),
                               text=("", 36, PINK, None, False)):
                        pass
                    with s.obj("CardPicture", pos=(0, 45), rect=((330, 330), (0.5, 0.5)), image="stage1"):
                        pass
                    with s.obj("CardCost", pos=(0, 130), rect=((540, 40), (0.5, 0), (0.5, 0)), text=("", 30)):
                        pass
                    with s.obj("CardMarket", pos=(0, 82), rect=((540, 40), (0.5, 0), (0.5, 0)), text=("", 30)):
                        pass
                    with s.obj("CardCollect", pos=(0, 28), rect=((540, 46), (0.5, 0), (0.5, 0)),
                               text=("", 32, "#c0587a")):
                        pass
    with s.obj("PrevStageButton", pos=(14, 55), rect=((84, 120), (0, 0.5), (0, 0.5)),
               panel=[f"color {PINK}", "radius 20"], button="ikerude.hidari"):
        with s.obj("PrevStageIcon", rect=((60, 60), (0.5, 0.5)), image="arrow_left"):
            pass
    with s.obj("NextStageButton", pos=(-14, 55), rect=((84, 120), (1, 0.5), (1, 0.5)),
               panel=[f"color {PINK}", "radius 20"], button="ikerude.migi"):
        with s.obj("NextStageIcon", rect=((60, 60), (0.5, 0.5)), image="arrow_right"):
            pass
    pink_button(s, "PlayButton", "あそぶ", "ikerude.ds", (0, -305), size=(340, 96), label_size=44)


def lobby_row(s):
    s.comment("The row of lobby controls, and the places the ad buttons and banner fill.")
    row = [
        ("BookButton", "コレクション", "ikerude.coleopen"),
        ("RankingButton", "ランキング", "ikerude.rankkopen"),
        ("HowToButton", "遊び方", "ikerude.daiopen"),
    ]
    for i, (name, label, binding) in enumerate(row):
        with s.obj(name, pos=(-232 + i * 232, 235), rect=((216, 76), (0.5, 0)), panel=white_box(20),
                   button=binding):
            with s.obj(name + "Label", rect=("stretch",), text=(label, 30, PINK, None, False)):
                pass
    with s.obj("TidyButton", pos=(-232, 150), rect=((216, 76), (0.5, 0)), panel=white_box(20)):
        component(s, "SceneLink", ["scene seiri"])
        component(s, "Button", ["on_click TidyButton/SceneLink.load"])
        with s.obj("TidyLabel", rect=("stretch",), text=("データ整理", 28, PINK, None, False)):
            pass
    with s.obj("PolicyButton", pos=(0, 150), rect=((216, 76), (0.5, 0)), panel=white_box(20),
               button="ikerude.porihira"):
        with s.obj("PolicyLabel", rect=("stretch",), text=("プライバシー", 28, PINK, None, False)):
            pass
    with s.obj("ReviewButton", pos=(232, 150), rect=((216, 76), (0.5, 0)), panel=white_box(20)):
        component(s, "PanelSwitch", ["target StorePagePanel"])
        component(s, "Button", ["on_click ReviewButton/PanelSwitch.show"])
        with s.obj("ReviewLabel", rect=("stretch",), text=("レビュー", 28, PINK, None, False)):
            pass
    # The two rewarded-ad buttons beside the play control, each under its
    # getting-ready cover, which also keeps presses off the button while it
    # shows. The banner is drawn along the bottom edge, over BannerPlace.
    for button, lock, x, coins in (("reward_button", "lock1", -270, 3), ("reward_button2", "lock2", 270, 5)):
        reward_button(s, button, lock, (x, -305), coins)
    with s.obj("BannerPlace", pos=(0, 0), rect=((720, 100), (0.5, 0), (0.5, 0))):
        pass


def reward_button(s, button, lock, pos, coins, size=(160, 96)):
    with s.obj(button, pos=pos, rect=(size, (0.5, 0.5)), panel=["color #58b0e0", "radius 22"], extra=[("Button", [])]):
        with s.obj(button + "Icon", pos=(0, 16), rect=((44, 44), (0.5, 0.5)), image="ad"):
            pass
        with s.obj(button + "Label", pos=(0, -22), rect=((150, 40), (0.5, 0.5)),
                   text=(f"+{coins}コイン", 26, "#ffffff", None, False)):
            pass
    with s.obj(lock, pos=pos, rect=(size, (0.5, 0.5)), panel=["color #d4d4dc", "radius 22"]):
        with s.obj(lock + "Label", rect=("stretch",), text=("じゅんび中…", 24, "#606070", None, False)):
            pass


def close_button(s, name, label, binding, pos=(0, 60), size=(300, 84)):
    pink_button(s, name, label, binding, pos, size=size, anchor=(0.5, 0), label_size=34)


def text_dialog(s, name, title, body, close_name, close_binding):
    with s.obj(name, rect=("stretch",), panel=["color #00000080"]):
        with s.obj(name + "Box", rect=((620, 760), (0.5, 0.5)), panel=white_box(36, 4)):
            with s.obj(name + "Title", pos=(0, -40), rect=((560, 60), (0.5, 1), (0.5, 1)),
                       text=(title, 40, PINK)):
                pass
            lines = body.split("\\n")
            for i, text in enumerate(lines):
                with s.obj(f"{name}Line{i + 1}", pos=(0, -140 - i * 96), rect=((540, 90), (0.5, 1), (0.5, 1)),
                           text=(text, 28, None, "left")):
                    pass
            close_button(s, close_name, "閉じる", close_binding)


def book(s):
    s.comment("The collection book: a strip of three page slots 717 units apart, the\n"
              "current one on screen, each with six prizes; sale controls on the current\n"
              "page only. The strip rests at local (0, 6.2): its slides keep that height.\n"
              "A page turn also sets the side slots' placeholders for the page coming in.")
    with s.obj("BookPanel", rect=("stretch",), panel=["color #fff4e0"]):
        with s.obj("BookTitle", pos=(0, -120), rect=((600, 64), (0.5, 1)), text=("コレクション", 44, PINK)):
            pass
        with s.obj("PageStrip", pos=(0, PAGE_HEIGHT), rect=((720, 900), (0.5, 0.5))):
            for slot, x in (("PagePrev", -PAGE_STEP), ("PageCentre", 0), ("PageNext", PAGE_STEP)):
                with s.obj(slot, pos=(x, 0), rect=((680, 880), (0.5, 0.5)), panel=white_box(32, 4)):
                    with s.obj("PageTitle", pos=(0, -24), rect=((400, 56), (0.5, 1), (0.5, 1)),
                               text=("", 38, PINK)):
                        pass
                    with s.obj("PageNumber", pos=(-24, -30), rect=((120, 44), (1, 1), (1, 1)),
                               text=("", 28, None, "right")):
                        pass
                    for k in range(1, 7):
                        col, row = (k - 1) % 2, (k - 1) // 2
                        x = -160 + col * 320
                        y = 210 - row * 260
                        with s.obj(f"Cell{k}", pos=(x, y), rect=((300, 240), (0.5, 0.5)),
                                   panel=["color #fff8f0", "radius 20"]):
                            with s.obj("CellPicture", pos=(-60, 30), rect=((136, 136), (0.5, 0.5)), image="hatena2"):
                                pass
                            with s.obj("CellHatena", pos=(-60, 30), rect=((150, 150), (0.5, 0.5)), image="hatena2"):
                                pass
                            with s.obj("CellOwned", pos=(80, 40), rect=((120, 40), (0.5, 0.5)),
                                       text=("所持数", 24, "#806070")):
                                pass
                            with s.obj("CellCount", pos=(80, 0), rect=((120, 48), (0.5, 0.5)), text=("0", 36)):
                                pass
                            if slot == "PageCentre":
                                binding = "col.kae" if k == 1 else f"col.kae{k}"
                                with s.obj(f"SellButton{k}", pos=(0, 16), rect=((260, 50), (0.5, 0), (0.5, 0)),
                                           panel=[f"color {PINK}", "radius 16"], button=binding):
                                    with s.obj(f"SellLabel{k}", rect=("stretch",), text=("売る", 28, "#ffffff")):
                                        pass
        with s.obj("PagePrevButton", pos=(14, 0), rect=((70, 140), (0, 0.5), (0, 0.5)),
                   panel=[f"color {PINK}", "radius 18"], button=["col.mae", "colhatena.hey"]):
            with s.obj("PagePrevIcon", rect=((52, 52), (0.5, 0.5)), image="arrow_left"):
                pass
        with s.obj("PageNextButton", pos=(-14, 0), rect=((70, 140), (1, 0.5), (1, 0.5)),
                   panel=[f"color {PINK}", "radius 18"], button=["col.next", "colhatena.hey"]):
            with s.obj("PageNextIcon", rect=((52, 52), (0.5, 0.5)), image="arrow_right"):
                pass
        close_button(s, "BookClose", "閉じる", "ikerude.coleclose", pos=(0, 70))


def panels(s):
    s.comment("Panels over the lobby. The controller hides them at start and shows them\n"
              "as a whole; the daily check decides the bonus panel.")
    book(s)
    text_dialog(s, "DaiPanel", "遊び方",
                "1. 台をえらんで「あそぶ」を押そう。\\n2. コインを入れて、右ボタンと奥ボタンを長押しでアームを動かそう。\\n"
                "3. 奥ボタンをはなすとアームが下りてつかむよ。\\n4. 景品が取り出し口に落ちたらゲット！\\n"
                "5. 集めた景品はコレクションで売ってコインにできるよ。",
                "DaiClose", "ikerude.daiclose")
    text_dialog(s, "PorisiPanel", "プライバシーポリシー",
                "このゲームの進み具合は、この端末の中にだけ保存されます。\\n"
                "日付の確認のために、設定された日付サーバーへ日時をたずねます。\\n"
                "ランキングのスコアはこの端末の中に保存されます。",
                "PorisiClose", "ikerude.poritoji")
    with s.obj("OptionPanel", rect=("stretch",), panel=["color #00000080"]):
        with s.obj("OptionBox", rect=((600, 900), (0.5, 0.5)), panel=white_box(36, 4)):
            with s.obj("OptionTitle", pos=(0, -40), rect=((540, 60), (0.5, 1), (0.5, 1)),
                       text=("オプション", 40, PINK)):
                pass
            with s.obj("AccountUser", pos=(0, -110), rect=((540, 44), (0.5, 1), (0.5, 1)),
                       text=("", 26, "#806070", None, False), extra=[("getCurrentUser", ["CurrentUser_Text AccountUser"])]):
                pass
            with s.obj("AccountButton", pos=(0, 200), rect=((420, 90), (0.5, 0.5)), panel=white_box(22),
                       extra=[("SceneLink", ["scene Loginsignin"]), ("Button", ["on_click AccountButton/SceneLink.load"])]):
                with s.obj("AccountLabel", rect=("stretch",), text=("アカウント", 34, PINK)):
                    pass
            with s.obj("OptionPolicyButton", pos=(0, 90), rect=((420, 90), (0.5, 0.5)), panel=white_box(22),
                       button="ikerude.porihira"):
                with s.obj("OptionPolicyLabel", rect=("stretch",), text=("プライバシーポリシー", 32, PINK)):
                    pass
            # The interstitial is the player's own choice: it pays nothing.
            with s.obj("inter_button", pos=(0, -20), rect=((420, 90), (0.5, 0.5)), panel=white_box(22),
                       extra=[("Button", [])]):
                with s.obj("InterLabel", rect=("stretch",), text=("広告を見て応援する", 32, PINK)):
                    pass
            with s.obj("AdTestButton", pos=(0, -130), rect=((420, 90), (0.5, 0.5)), panel=white_box(22),
                       button="AD_GUI.a"):
                with s.obj("AdTestLabel", rect=("stretch",), text=("広告テスト", 32, PINK)):
                    pass
            with s.obj("FrameRateLabel", pos=(40, 150), rect=((80, 36), (0, 0), (0, 0)),
                       text=("FPS", 24, "#a090a0", "left", False)):
                pass
            with s.obj("FrameRate", pos=(110, 150), rect=((200, 36), (0, 0), (0, 0)),
                       text=("0", 24, "#a090a0", "left", False), extra=[("sas", ["score_object FrameRate"])]):
                pass
            close_button(s, "OptionClose", "閉じる", "ikerude.opticlose")
    with s.obj("RatePanel", rect=("stretch",), panel=["color #00000080"]):
        with s.obj("RateBox", rect=((620, 640), (0.5, 0.5)), panel=white_box(36, 4)):
            with s.obj("RateTitle", pos=(0, -50), rect=((560, 120), (0.5, 1), (0.5, 1)),
                       text=("このゲームは楽しいですか?", 38, PINK)):
                pass
            pink_button(s, "RateFun", "楽しい!", "ikerude.fun", (0, 40), size=(420, 90))
            pink_button(s, "RateNoFun", "楽しくない", "ikerude.nofun", (0, -80), size=(420, 90), color="#9fb4c8")
            pink_button(s, "RateDontKnow", "わからない", "ikerude.dontknow", (0, -200), size=(420, 90),
                        color="#c8c0c8")
    with s.obj("StorePagePanel", rect=("stretch",), panel=["color #00000080"]):
        with s.obj("StorePageBox", rect=((620, 560), (0.5, 0.5)), panel=white_box(36, 4)):
            with s.obj("StorePageTitle", pos=(0, -50), rect=((560, 200), (0.5, 1), (0.5, 1)),
                       text=("ストアでレビューを書いてくれませんか?", 36, PINK)):
                pass
            pink_button(s, "StorePageOpen", "レビューを書く", "ikerude.OpenUrl", (0, -20), size=(420, 90))
            pink_button(s, "StorePageNo", "いやだ", "ikerude.yada", (0, -140), size=(420, 90), color="#9fb4c8")
    with s.obj("NoticePanel", rect=("stretch",), panel=["color #00000080"]):
        with s.obj("NoticeBox", rect=((620, 720), (0.5, 0.5)), panel=white_box(36, 4)):
            with s.obj("NoticeTitle", pos=(0, -40), rect=((560, 60), (0.5, 1), (0.5, 1)), text=("お知らせ", 40, PINK)):
                pass
            with s.obj("NoticeLine1", pos=(0, 120), rect=((540, 100), (0.5, 0.5)),
                       text=("毎日20時にボーナスコインが配布されます。", 30, None, "left")):
                pass
            with s.obj("NoticeLine2", pos=(0, 10), rect=((540, 100), (0.5, 0.5)),
                       text=("景品を集めてコレクションを完成させよう!", 30, None, "left")):
                pass
            with s.obj("NoticeToggle", pos=(-150, 170), rect=((60, 60), (0.5, 0)),
                       extra=[("Toggle", ["on_change ikerude.tog"])]):
                pass
            with s.obj("NoticeToggleLabel", pos=(60, 170), rect=((340, 60), (0.5, 0)),
                       text=("次回から表示しない", 28, None, "left")):
                pass
            close_button(s, "NoticeClose", "閉じる", "ikerude.adtoji")
    with s.obj("BonusPanel", rect=("stretch",), panel=["color #00000080"]):
        with s.obj("BonusBox", rect=((600, 640), (0.5, 0.5)), panel=white_box(36, 4)):
            with s.obj("BonusTitle", pos=(0, -40), rect=((540, 60), (0.5, 1), (0.5, 1)),
                       text=("ログインボーナス", 40, PINK)):
                pass
            with s.obj("BonusGift", pos=(0, 50), rect=((200, 200), (0.5, 0.5)), image="gift"):
                pass
            with s.obj("BonusText", pos=(0, -100), rect=((540, 60), (0.5, 0.5)), text=("5コインプレゼント!", 36)):
                pass
            close_button(s, "BonusClose", "受け取る", "ikerude.boclose")
    with s.obj("OfflinePanel", rect=("stretch",), panel=["color #000000a0"]):
        with s.obj("OfflineBox", rect=((600, 520), (0.5, 0.5)), panel=white_box(36, 4)):
            with s.obj("OfflineTitle", pos=(0, -50), rect=((540, 120), (0.5, 1), (0.5, 1)),
                       text=("ネットワークに接続されていません", 31, PINK)):
                pass
            with s.obj("OfflineText", pos=(0, 10), rect=((520, 120), (0.5, 0.5)),
                       text=("通信環境を確認してから、もう一度お試しください。", 28)):
                pass
            close_button(s, "OfflineRetry", "再試行", "net.retry")


def main():
    s = Scene()
    s.line("scene saisyo")
    s.comment("The lobby. Written by tools/make_lobby_scene.py: change the layout there.")
    s.blank()
    ad_objects(s)
    lobby_objects(s)
    with s.obj("Background", rect=("stretch",), panel=["color #fff4e0"]):
        pass
    s.comment("Everything the player reads and presses keeps to the screen's safe area.")
    with s.obj("Canvas", rect=("stretch",), extra=[("SAFE", [])]):
        top_bar(s)
        stage_cards(s)
        lobby_row(s)
        panels(s)
    OUT.write_text("\n".join(s.lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
