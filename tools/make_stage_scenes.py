#!/usr/bin/env python3
"""Writes the five machine scenes (scenes/stage1_n.scene ... stage5_n.scene).

Each scene includes the shared cabinet, claw and overlay parts and adds its
own title and prize bodies. The piles are laid out on grids that keep clear
of the chute's corner (x and z above 0.9), already at rest on the floor, so a
machine opens with a still pile. Run it again after changing a layout here.
"""
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parent.parent / "scenes"

TITLES = {
    1: ("ステージ1 ノーマル台", "#ff8fb8", "カプセルの中身は開けてのお楽しみ"),
    2: ("ステージ2 レアカプセル台", "#b48cff", "キラキラのレアカプセルをねらえ"),
    3: ("ステージ3 S賞確定台", "#ffb547", "動く台の上のS賞をつかもう"),
    4: ("ステージ4 丸見え台", "#5cc8ff", "景品が丸見え！ランクを見てねらおう"),
    5: ("ステージ5 アーム最強台", "#ff6b6b", "アームのつかむ力がいちばん強い台"),
}

RANK_COLOURS = {"E": "#9fb4c8", "D": "#7fd08a", "C": "#5cc8e8", "B": "#b48cff", "A": "#ff9f45", "S": "#ffd23f"}


def grid(step, start=-2.1, count=9):
    points = []
    for i in range(count):
        for j in range(count):
            x, z = start + step * i, start + step * j
            if x > 0.9 and z > 0.9:
                continue
            if x > 2.15 or z > 2.15:
                continue
            points.append((round(x, 2), round(z, 2)))
    return points


def head(stage):
    title, colour, caption = TITLES[stage]
    return f"""scene stage{stage}_n
# Machine {stage}: {title}. Written by tools/make_stage_scenes.py.

include machine_cabinet
include machine_overlay

object Marquee
  position 0 9.6 2.45
  component MeshRenderer
    size 5.2 0.8 0.15
    color {colour}

object StageTitle
  position 0 -150 0
  component Rect
    anchor_min 0.5 1
    anchor_max 0.5 1
    size 640 56
  component Text
    text "{title}"
    size 34
    color #5a3a50
object StageCaption
  position 0 -196 0
  component Rect
    anchor_min 0.5 1
    anchor_max 0.5 1
    size 640 40
  component Text
    text "{caption}"
    size 24
    color #8a6a80
"""


def body_template(name, tag, colour, shape="sphere", size="0.5 0.5 0.5", friction=0.6, angular_drag=0.5, extra=""):
    """A prize body: its tag, shape, mass and look."""
    return f"""template {name}
  tag {tag}
  component Collider
    shape {shape}
    size {size}
    friction {friction}
  component RigidBody
    mass 0.3
    angular_drag {angular_drag}
  component MeshRenderer
    shape {shape}
    size {size}
    color {colour}
{extra}"""


def capsule_templates(colours):
    return "\n".join(body_template(name, "hazure", colour) for name, colour in colours.items())


def capsules(count, points, names, seed):
    rng = random.Random(seed)
    rng.shuffle(points)
    points = sorted(points[:count])
    lines = []
    for i, (x, z) in enumerate(points, start=1):
        lines.append(f"object ball{i} from {names[(i * 7) % len(names)]}\n  position {x:g} 0.25 {z:g}")
    return "\n".join(lines) + "\n"


def stage_capsules(stage, count, colours, step, seed):
    text = head(stage) + "\n" + capsule_templates(colours) + "\n"
    text += capsules(count, grid(step), list(colours), seed)
    return text


def stage3():
    # Six S prizes ride a platform that now and then slides along the back;
    # blank capsules fill the front.
    text = head(3) + "\n" + capsule_templates({"Blank": "#e8e0f0", "BlankPink": "#ffd6e6"}) + """
"""
    text += body_template("SPrize", "S", "#ffd23f", size="0.48 0.48 0.48", friction=0.9, angular_drag=6,
                          extra="  component aaaa\n")
    text += """
object StageRig
  component Animator
    state Slide 20 loop
    key Slide Platform 0 position -0.6 0.05 -1.5
    key Slide Platform 8 position -0.6 0.05 -1.5
    key Slide Platform 10 position 0.2 0.05 -1.5
    key Slide Platform 18 position 0.2 0.05 -1.5
    key Slide Platform 20 position -0.6 0.05 -1.5
  object Platform
    tag MoveStage
    position -0.6 0.05 -1.5
    component RigidBody
      kinematic true
    component Collider
      size 2.2 0.1 1.1
      friction 0.9
    component MeshRenderer
      size 2.2 0.1 1.1
      color #ffb547
"""
    for i, (x, z) in enumerate([(-1.3, -1.75), (-0.6, -1.75), (0.1, -1.75), (-1.3, -1.25), (-0.6, -1.25), (0.1, -1.25)], 1):
        text += f"object SPrize{i} from SPrize\n  position {x:g} 0.35 {z:g}\n"
    points = [(x, z) for (x, z) in grid(0.52) if z > -0.6]
    rng = random.Random(3)
    rng.shuffle(points)
    for i, (x, z) in enumerate(sorted(points[:30]), 1):
        text += f"object blank{i} from {'Blank' if i % 2 else 'BlankPink'}\n  position {x:g} 0.25 {z:g}\n"
    return text


def stage4():
    # Every prize in plain view, coloured by rank; a few bonus balls (kesu) and
    # the bonus pad in the back corner that applauds one left resting on it.
    text = head(4) + "\n"
    for rank, colour in RANK_COLOURS.items():
        text += body_template("Rank" + rank, rank, colour)
    text += capsule_templates({"Clear": "#ffffff70"})
    text += body_template("Bonus", "kesu", "#ff5fa2")
    text += """
object BonusPad
  position -1.85 0.01 -1.85
  component Collider
    size 0.9 0.02 0.9
  component MeshRenderer
    size 0.9 0.02 0.9
    color #ff5fa2
  component imi
    playerScript2 Machine
    get ApplauseSound
    hakusyu applause
  object ApplauseSound
    component AudioSource
"""
    points = [(x, z) for (x, z) in grid(0.52) if not (x < -1.3 and z < -1.3)]
    rng = random.Random(4)
    rng.shuffle(points)
    kinds = ["E"] * 8 + ["D"] * 6 + ["C"] * 4 + ["B"] * 3 + ["A"] * 2 + ["S"] + ["Bonus"] * 3 + ["Clear"] * 23
    for i, ((x, z), kind) in enumerate(zip(points, kinds), 1):
        template = kind if kind in ("Bonus", "Clear") else "Rank" + kind
        text += f"object prize{i} from {template}\n  position {x:g} 0.25 {z:g}\n"
    return text


def main():
    pastel = {"CapsuleRed": "#ff8fa8", "CapsuleBlue": "#8fc4ff", "CapsuleYellow": "#ffe27a", "CapsuleGreen": "#98e0a8"}
    rare = {"CapsuleGold": "#ffd23f", "CapsuleSilver": "#d8dce8", "CapsuleViolet": "#c8a0ff"}
    strong = {"CapsuleRed": "#ff6b6b", "CapsuleOrange": "#ffa05a", "CapsuleWhite": "#f4f0f0"}
    scenes = {
        1: stage_capsules(1, 72, pastel, 0.52, 1),
        2: stage_capsules(2, 42, rare, 0.52, 2),
        3: stage3(),
        4: stage4(),
        5: stage_capsules(5, 72, strong, 0.52, 5),
    }
    for stage, text in scenes.items():
        (ROOT / f"stage{stage}_n.scene").write_text(text)


if __name__ == "__main__":
    main()
