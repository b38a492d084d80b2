// The lobby pictures of the five crane machines: one cabinet drawn five
// ways, told apart by colour, marquee and what waits behind the glass.
#include <span>

#include "content/picture_recipes.h"

namespace pm::pictures {

namespace {

constexpr int kWidth = 256, kHeight = 320;

// The machine functions fill this by position, so a field added or moved here must be added or
// moved in each of their lists.
struct Cabinet {
  Color body, marquee;
  const char* sign;
  float sign_size;
  Paint glass;          // the window's tint; low alpha is a clear cabinet
  bool big_window;      // the see-through machine is nearly all glass
  float claw_scale;     // the strong-arm machine's claw is bigger
  void (*contents)(Painter&);
};

// A capsule with a coloured top and a white bottom, tilted by `angle`.
void capsule(Painter& p, Vec2 at, float r, Color top, float angle, Color bottom = rgb(0xffffff)) {
  p.save();
  p.translate(at);
  p.rotate(angle);
  p.circle({0, 0}, r, flat(bottom));
  // From 180 to 360 degrees is the upper half; the lower half keeps the `bottom` circle. The
  // outline comes after both so that neither fill covers it.
  p.pie({0, 0}, r, 180, 360, flat(vertical(-r, lighter(top, 0.4f), 0, top)));
  p.line({-r, 0}, {r, 0}, 2.5f, flat(rgb(0x4a3450, 0.5f)));
  p.circle({0, 0}, r, {{}, kOutline, 3});
  p.ellipse({-r * 0.4f, -r * 0.45f}, {r * 0.2f, r * 0.28f}, flat(kShine));
  p.restore();
}

// The claw at the top of the window, its arms open over the prizes.
void claw(Painter& p, float x, float scale) {
  // The rail and carriage keep their size; only what hangs from (x, 88) is scaled. The arm tips,
  // 64 below that point, come to y 152 at scale 1 and to about 197 at 1.7.
  p.line({40, 84}, {216, 84}, 6, ink(rgb(0xb4bac8), 3));
  p.rect({x - 14, 78}, {28, 12}, 4, ink(rgb(0x8a90a4), 3));
  p.save();
  p.translate({x, 88});
  p.scale(scale);
  p.line({0, 0}, {0, 26}, 3, flat(kOutline));
  const Ink metal = ink(rgb(0xd4d8e6), 3);
  // The sign of `side` mirrors one arm into two; the head, painted afterwards, covers their tops.
  for (float side : {-1.0f, 1.0f}) {
    p.line({side * 6, 34}, {side * 18, 50}, 6, metal);
    p.line({side * 18, 50}, {side * 12, 64}, 6, metal);
  }
  p.rect({-12, 24}, {24, 14}, 6, ink(rgb(0xffd84a), 3));
  p.restore();
}

// Paints from back to front: shadow, body, marquee, window, contents, claw, shine, then the
// controls. Each save has its restore, so a caller can go on painting on top in picture
// coordinates.
void paint_cabinet(Painter& p, const Cabinet& c) {
  p.ellipse({128, 310}, {104, 8}, flat(rgb(0x4a3450, 0.18f)));
  // Body and marquee.
  p.rect({16, 52}, {224, 254}, 22, ink(vertical(52, lighter(c.body, 0.35f), 306, c.body)));
  p.rect({24, 8}, {208, 62}, 26, ink(vertical(8, lighter(c.marquee, 0.4f), 70, c.marquee)));
  for (int i = 0; i < 9; ++i)
    p.circle({44 + 21 * static_cast<float>(i), 64}, 4, ink(i % 2 ? rgb(0xfff6b0) : rgb(0xffffff), 2));
  p.text(c.sign, {128, 36}, c.sign_size, {kWhite, kOutline, 4});
  // The window and what is inside it.
  const float window_bottom = c.big_window ? 262 : 226;
  p.rect({30, 76}, {196, window_bottom - 76}, 14, ink(c.glass, 4));
  p.save();
  // Half the extra height: (262 - 226) / 2 = 18 px down for the big window, 0 for the others, so
  // the contents sit the same way about the window's centre.
  p.translate({0, (window_bottom - 226) / 2});
  c.contents(p);
  p.restore();
  claw(p, 104, c.claw_scale);
  const Vec2 shine1[] = {{60, 80}, {86, 80}, {44, 150}, {34, 150}};
  const Vec2 shine2[] = {{104, 80}, {114, 80}, {70, 154}, {62, 154}};
  p.polygon(shine1, flat(rgb(0xffffff, 0.35f)));
  p.polygon(shine2, flat(rgb(0xffffff, 0.25f)));
  // The frame is drawn again without a fill because nothing clips the contents: a capsule at y 210
  // with radius 15 reaches 225, onto the line at 226.
  p.rect({30, 76}, {196, window_bottom - 76}, 14, {{}, kOutline, 4});
  // The controls and the prize door.
  if (!c.big_window) {
    // The panel starts at y 234, which the big window's 262 would run into, so that machine has
    // none.
    p.rect({26, 234}, {204, 34}, 10, ink(lighter(c.body, 0.55f), 4));
    p.line({58, 252}, {58, 238}, 5, flat(kOutline));
    p.circle({58, 236}, 8, ink(rgb(0xff5a7a), 3));
    p.circle({172, 251}, 9, ink(rgb(0x7cc4f2), 3));
    p.circle({200, 251}, 9, ink(rgb(0xffd84a), 3));
    p.rect({104, 244}, {8, 16}, 3, ink(rgb(0x4e4858), 3));
  }
  p.rect({40, 276}, {70, 24}, 8, ink(rgb(0x4e4858), 4));
  p.rect({152, 280}, {44, 16}, 6, ink(lighter(c.body, -0.25f), 3));
}

// ---- What each machine holds ----

// A heap of small capsules further back, so the glass reads as a machine
// filled well up, with the prizes of the front rows on top of it. The
// capsules take the colours of the machine's own pile, as the player finds
// it inside.
void back_heap(Painter& p, std::span<const Color> tops, float top_y) {
  for (int row = 0; row < 2; ++row) {
    const float y = top_y + 18 * static_cast<float>(row);
    for (int i = 0; i < 7; ++i) {
      const float x = 50 + 26.5f * static_cast<float>(i) + (row ? 13 : 0);
      if (x > 210) continue;
      // Paler than the front rows, as further back behind the glass.
      const Color top = lighter(tops[static_cast<std::size_t>(i + row * 3) % tops.size()], 0.3f);
      capsule(p, {x, y}, 12, top, (i % 2 ? 25.f : -30.f) + static_cast<float>(row) * 10, rgb(0xf4f0f6));
    }
  }
}

void mixed_capsules(Painter& p) {
  const Color pink = rgb(0xff4d7d), blue = rgb(0x3b8cff), yellow = rgb(0xffc61a), green = rgb(0x2fc466);
  const Color heap[] = {pink, blue, yellow, green};
  back_heap(p, heap, 150);
  const struct { Vec2 at; Color top; float angle; } kCapsules[] = {
      {{56, 210}, pink, -20},  {{88, 206}, blue, 30},   {{122, 210}, yellow, -40}, {{156, 206}, green, 10},
      {{190, 210}, pink, -15}, {{72, 184}, yellow, 50}, {{108, 182}, green, -10},  {{142, 180}, blue, 25},
      {{176, 184}, pink, -35}, {{204, 186}, yellow, 15},
  };
  for (const auto& c : kCapsules) capsule(p, c.at, 15, c.top, c.angle);
}

void rare_capsules(Painter& p) {
  const Color heap[] = {rgb(0xffb81a), rgb(0x9a5cff), rgb(0xb4c0d8), rgb(0xffb81a)};
  back_heap(p, heap, 150);
  const struct { Vec2 at; float angle; bool rainbow; } kCapsules[] = {
      {{58, 208}, -20, false}, {{94, 206}, 30, false},  {{130, 210}, -40, true}, {{166, 206}, 10, false},
      {{200, 208}, -15, false}, {{76, 180}, 50, false}, {{114, 180}, -10, false}, {{150, 178}, 25, false},
      {{186, 180}, -35, true},
  };
  for (const auto& c : kCapsules)
    capsule(p, c.at, 16, c.rainbow ? rgb(0x9a5cff) : rgb(0xffb81a), c.angle,
            c.rainbow ? rgb(0xd8dee8) : rgb(0xfff2b0));
  sparkle(p, {70, 150}, 11, rgb(0xfff6b0));
  sparkle(p, {176, 146}, 14, rgb(0xffffff));
  sparkle(p, {134, 128}, 8, rgb(0xfff6b0));
  sparkle(p, {206, 122}, 9, rgb(0xffffff));
}

void consoles(Painter& p) {
  const Color heap[] = {rgb(0xff9cc6), rgb(0xc6b2ee), rgb(0xff9cc6)};
  back_heap(p, heap, 176);
  // Two handhelds and a home console, shrunk from their prize motifs.
  auto shrunk = [&](Vec2 at, float k, float angle, void (*motif)(Painter&, int), int colour) {
    p.save();
    p.translate(at);
    p.rotate(angle);
    p.scale(k);
    p.translate({-140, -148});
    motif(p, colour);
    p.restore();
  };
  shrunk({88, 196}, 0.36f, -12, paint_handheld_console, 2);
  shrunk({172, 198}, 0.36f, 10, paint_handheld_console, 1);
  shrunk({130, 168}, 0.30f, 0, paint_home_console, 3);
  sparkle(p, {200, 140}, 10, rgb(0xfff6b0));
  sparkle(p, {54, 150}, 8, rgb(0xffffff));
}

void kitchen(Painter& p) {
  const Color heap[] = {rgb(0x8fe0b8), rgb(0xffd86a), rgb(0xffa8a8)};
  back_heap(p, heap, 176);
  auto shrunk = [&](Vec2 at, float k, int which) {
    p.save();
    p.translate(at);
    p.scale(k);
    p.translate({-140, -148});
    paint_kitchen_motif(p, which);
    p.restore();
  };
  shrunk({80, 200}, 0.42f, 2);
  shrunk({176, 204}, 0.40f, 0);
  shrunk({130, 166}, 0.38f, 1);
}

void gaming_gear(Painter& p) {
  const Color heap[] = {rgb(0xff3d3d), rgb(0xff7a18), rgb(0xf4f0f0)};
  back_heap(p, heap, 176);
  auto shrunk = [&](Vec2 at, float k, float angle, int which) {
    p.save();
    p.translate(at);
    p.rotate(angle);
    p.scale(k);
    p.translate({-140, -148});
    paint_gaming_motif(p, which);
    p.restore();
  };
  shrunk({130, 206}, 0.44f, 0, 1);
  shrunk({70, 188}, 0.34f, -20, 0);
  shrunk({192, 186}, 0.30f, 14, 2);
}

void normal_machine(Painter& p) {
  paint_cabinet(p, {rgb(0xff8fb2), rgb(0xff5f90), "ノーマル", 30, rgb(0xe6f6ff, 0.9f), false, 1, mixed_capsules});
}

void rare_machine(Painter& p) {
  // The gradient's ends, 76 and 226, are the window's edges in paint_cabinet; keep them in step.
  paint_cabinet(p, {rgb(0xa88ae8), rgb(0xf5b82a), "レア", 34, vertical(76, rgb(0xf2e8ff), 226, rgb(0xd8c8ff)),
                    false, 1, rare_capsules});
}

void s_machine(Painter& p) {
  paint_cabinet(p, {rgb(0xff6a6a), rgb(0xffc83a), "", 0, rgb(0xfff4d6, 0.95f), false, 1, consoles});
  // The star takes the place of the empty sign. Up to 40 px from its centre at y 34, it can reach
  // past the marquee's edge at 70, so it has to follow the whole cabinet.
  p.polygon(star_points({128, 34}, 40, 30, 14), ink(vertical(0, rgb(0xfff09a), 70, rgb(0xf4a01c)), 4), 2);
  p.text("S", {128, 36}, 50, {kWhite, kOutline, 5});
  sparkle(p, {196, 26}, 12, rgb(0xffffff));
  sparkle(p, {60, 30}, 9, rgb(0xfff6b0));
}

void clear_machine(Painter& p) {
  // The window lies over the body, so at alpha 0.35 the body's green shows through the glass.
  paint_cabinet(p, {rgb(0x6fd4a8), rgb(0x3fbf8a), "丸見え", 30, rgb(0xf4fffa, 0.35f), true, 1, kitchen});
}

void strong_machine(Painter& p) {
  paint_cabinet(p, {rgb(0x5a6aa8), rgb(0x2e3a78), "最強", 34, vertical(76, rgb(0x2a3058, 0.9f), 226, rgb(0x4a3a88)),
                    false, 1.7f, gaming_gear});
  const Vec2 bolt[] = {{196, 14}, {180, 40}, {192, 40}, {182, 62}, {206, 32}, {194, 32}, {204, 14}};
  p.polygon(bolt, ink(rgb(0xffe066), 3), 1);
  // The first bolt moved 136 px left, point for point; change both together.
  const Vec2 bolt2[] = {{60, 14}, {44, 40}, {56, 40}, {46, 62}, {70, 32}, {58, 32}, {68, 14}};
  p.polygon(bolt2, ink(rgb(0xffe066), 3), 1);
}

const Recipe kMachines[] = {
    {"stage1", kWidth, kHeight, normal_machine}, {"stage2", kWidth, kHeight, rare_machine},
    {"stage3", kWidth, kHeight, s_machine},      {"stage4", kWidth, kHeight, clear_machine},
    {"stage5", kWidth, kHeight, strong_machine},
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const Recipe> machine_recipes() { return kMachines; }

}  // namespace pm::pictures
