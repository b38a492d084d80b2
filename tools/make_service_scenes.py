#!/usr/bin/env python3
"""Writes the service scenes: the ad test pages "a" and "b", and the account
screens "Loginsignin" and "LogOut".

Each is one screen on the 720 x 1280 reference canvas, inside the safe area,
with a way back to the lobby. The ad pages carry their own ad panel (the ad
holder lives on from the lobby); "b" also carries a second rewarded button,
which the panel leaves alone outside the lobby. Run it again after changing
the layout here; the scene files say they are generated.
"""
import pathlib

from make_lobby_scene import PINK, Scene, component, pink_button, reward_button, white_box

SCENES = pathlib.Path(__file__).resolve().parent.parent / "scenes"


def screen(name, title, build, comment):
    s = Scene()
    s.line(f"scene {name}")
    s.comment(comment + "\nWritten by tools/make_service_scenes.py: change the layout there.")
    s.blank()
    with s.obj("Background", rect=("stretch",), panel=["color #fff4e0"]):
        pass
    with s.obj("Canvas", rect=("stretch",), extra=[("SAFE", [])]):
        with s.obj("Title", pos=(0, -120), rect=((640, 70), (0.5, 1)), text=(title, 44, PINK)):
            pass
        build(s)
        with s.obj("BackButton", pos=(0, 140), rect=((300, 84), (0.5, 0)), panel=[f"color {PINK}", "radius 22"],
                   extra=[("SceneLink", ["scene saisyo"]), ("Button", ["on_click BackButton/SceneLink.load"])]):
            with s.obj("BackLabel", rect=("stretch",), text=("ロビーへ", 34, "#ffffff")):
                pass
    (SCENES / f"{name}.scene").write_text("\n".join(s.lines) + "\n", encoding="utf-8")


def frame_rate(s):
    with s.obj("FrameRateLabel", pos=(24, -24), rect=((120, 36), (0, 1), (0, 1)),
               text=("FPS", 24, "#a090a0", "left", False)):
        pass
    with s.obj("FrameRate", pos=(110, -24), rect=((200, 36), (0, 1), (0, 1)),
               text=("0", 24, "#a090a0", "left", False), extra=[("sas", ["score_object FrameRate"])]):
        pass


def ad_page(other, with_second_reward):
    def build(s):
        frame_rate(s)
        with s.obj("AdPanel", extra=[("AD_GUI", [])]):
            pass
        with s.obj("Coins", pos=(0, 380), rect=((600, 50), (0.5, 0.5)), text=("動画を見るとコインがもらえます", 30)):
            pass
        reward_button(s, "reward_button", "lock1", (0, 220), 3, size=(360, 110))
        if with_second_reward:
            reward_button(s, "reward_button2", "lock2", (0, 80), 5, size=(360, 110))
        with s.obj("inter_button", pos=(0, -60), rect=((360, 90), (0.5, 0.5)), panel=white_box(22),
                   extra=[("Button", [])]):
            with s.obj("InterLabel", rect=("stretch",), text=("広告を見て応援する", 30, PINK)):
                pass
        pink_button(s, "OtherPageButton", f"ページ{other.upper()}へ", f"AD_GUI.{other}", (0, -200), size=(360, 90))
    return build


def login_form(s):
    for name, y, placeholder, secret in (("UserNameInput", 250, "ユーザー名", False),
                                         ("PassWordInput", 130, "パスワード", True)):
        fields = [f'placeholder "{placeholder}"', "size 34"] + (["secret true"] if secret else [])
        with s.obj(name, pos=(0, y), rect=((520, 90), (0.5, 0.5)), extra=[("TextInput", fields)]):
            pass
    with s.obj("Form"):
        component(s, "Loginsignin", ["UserName UserNameInput", "PassWord PassWordInput", "Debug_Text StatusText"])
    pink_button(s, "SignUpButton", "新規登録", "Loginsignin.Signin", (-135, 0), size=(250, 90))
    pink_button(s, "LogInButton", "ログイン", "Loginsignin.Login", (135, 0), size=(250, 90))
    with s.obj("StatusText", pos=(0, -120), rect=((620, 110), (0.5, 0.5)), text=("", 28, "#806070")):
        pass
    current_user(s, -240)


def current_user(s, y):
    with s.obj("CurrentUserText", pos=(0, y), rect=((620, 50), (0.5, 0.5)), text=("", 28, "#806070", None, False),
               extra=[("getCurrentUser", ["CurrentUser_Text CurrentUserText"])]):
        pass


def signed_in(s):
    with s.obj("SignedIn", extra=[("Logout", [])]):
        pass
    current_user(s, 200)
    pink_button(s, "LogOutButton", "ログアウト", "Logout.Logout_user", (0, 40), size=(360, 90))


def main():
    screen("a", "広告テスト A", ad_page("b", False), "An ad test page: the rewarded and interstitial ads.")
    screen("b", "広告テスト B", ad_page("a", True),
           "The second ad test page. Its second rewarded button is the lobby's alone:\n"
           "here the ad panel neither serves it nor covers it.")
    screen("Loginsignin", "アカウント", login_form, "The account form: sign up or log in on the mobile backend.")
    screen("LogOut", "ログイン中", signed_in, "The signed-in screen: who is logged in, and logging out.")


if __name__ == "__main__":
    main()
