// The prize cards: a pastel card per machine, the prize's motif, and its rank
// badge. Every motif is painted for a 256 px card, centred near (135, 145),
// clear of the badge at the top left. Each prize also has its art without the
// badge, `NAME.plain`, for a place that shows the rank itself (the win card).
#include <array>
#include <cmath>
#include <vector>

#include "content/picture_recipes.h"
#include "data/catalogue.h"

namespace pm::pictures {

namespace {

// Paints the prize pictures and lists them as recipes, each tying a name and a size to a paint
// function. A prize's two recipes both run through prize_card, which puts down the machine's card,
// then the motif, then the badge if one is wanted. Within a motif the order of calls is the depth
// order, as later shapes cover earlier ones. The console motifs and the two pickers near the end
// are also called by the machine pictures, which shrink them about (140, 148), so moving one
// shifts it there too. The card pictures are kept between calls, built on first use.
constexpr int kCard = 256;

// Stage counts from 1 and picks the card; rank matters only when badge is true. The motif is a
// plain function pointer, so a lambda passed here must capture nothing.
void prize_card(Painter& p, int stage, char rank, void (*motif)(Painter&), bool badge) {
  // The cards are the same for every prize of a machine, in its card colours: painted once.
  static const std::vector<Picture> kCards = [] {
    // The static's initialiser runs once, on the first prize painted, and later calls reuse the
    // vector.
    std::vector<Picture> cards;
    // Cards are stored in the order of data::machines(), which is what lets stage - 1 serve as the
    // index. The painter lives for one turn of the loop, so it is gone before the next push_back
    // can move the pictures to new storage.
    for (const data::Machine& m : data::machines()) {
      cards.push_back(Painter::blank(kCard, kCard));
      Painter painter(cards.back());
      card(painter, kCard, rgb(m.card_base), rgb(m.card_edge));
    }
    return cards;
  }();
  // Stage 3 draws the card at index 2. A stage of 0, or one past the last machine, draws no card,
  // and the motif is still painted on whatever is there.
  if (stage >= 1 && stage <= static_cast<int>(kCards.size())) p.draw(kCards[static_cast<std::size_t>(stage - 1)], {0, 0});
  if (!badge) {
    // Centred, a little smaller: the place that shows it puts the rank on a
    // badge of its own at a corner.
    p.save();
    // Read the three steps from the last to the first: (135, 145), the motif's centre, goes to the
    // origin, is scaled there, and lands on the card's centre (128, 128). A point 100 to the right
    // of it ends 88 to the right, at (216, 128).
    p.translate({128, 128});
    p.scale(0.88f);
    p.translate({-135, -145});
    motif(p);
    p.restore();
    return;
  }
  // The badge goes on after the motif, so a motif that strays into the top left corner is covered
  // by it and the rank stays readable.
  motif(p);
  rank_badge(p, rank);
}

// Two eyes, a smile and blushing cheeks, for the cute prizes.
void face(Painter& p, Vec2 c, float spread, float size) {
  // The factor -1 or 1 mirrors the eyes and cheeks about c. For the slime, with spread 22 and size
  // 9 around x 140, the eyes sit at 118 and 162.
  for (float side : {-1.0f, 1.0f}) {
    p.ellipse({c.x + side * spread, c.y}, {size * 0.7f, size}, flat(kOutline));
    // The glint's offset leaves out `side`, so it falls at the upper left of both eyes, as from
    // one light.
    p.circle({c.x + side * spread - size * 0.2f, c.y - size * 0.4f}, size * 0.3f, flat(kWhite));
    // The cheeks lie further out than the eyes, at 1.55 times the spread, and lower by 1.4 sizes.
    p.ellipse({c.x + side * spread * 1.55f, c.y + size * 1.4f}, {size * 0.9f, size * 0.5f},
              flat(rgb(0xff7fa8, 0.45f)));
  }
  // Angles start at the right and turn through the bottom, since y grows downwards. From 25 to 155
  // the arc therefore sags in the middle and reads as a smile.
  p.arc({c.x, c.y + size * 0.5f}, size * 0.9f, 25, 155, size * 0.4f, flat(kOutline));
}

// ---- Stage 1 ----

void slime(Painter& p) {
  p.ellipse({140, 224}, {74, 10}, flat(rgb(0x4a3450, 0.15f)));
  const Vec2 tip[] = {{150, 76}, {96, 146}, {184, 146}};
  const Vec2 body_c{140, 178}, body_r{90, 52};
  // Tip and body make one shape. Both silhouettes are painted before either fill, so the fills
  // cover the outline where the parts overlap and a line is left only around the whole. Outlining
  // and filling one part at a time would leave a seam.
  p.polygon(tip, silhouette(), 12);
  p.ellipse(body_c, body_r, silhouette());
  // One gradient in card coordinates serves both parts, so their shades agree where they meet.
  const Paint jelly = vertical(60, rgb(0xa6e6ff), 228, rgb(0x4aa2f0));
  p.polygon(tip, flat(jelly), 12);
  p.ellipse(body_c, body_r, flat(jelly));
  p.ellipse({104, 146}, {12, 20}, flat(kShine));
  p.circle({122, 118}, 6, flat(kShine));
  face(p, {140, 178}, 22, 9);
}

// Painted upright around its own origin, then turned about `at`, so the halo, grip and ring swing
// together. The save and restore keep the turn from reaching the caller, which paints a second
// stick straight after.
void glow_stick(Painter& p, Vec2 at, float angle, Color colour) {
  p.save();
  p.translate(at);
  p.rotate(angle);
  // The halo takes the colour's red, green and blue but sets its own alpha of 0.25, whatever alpha
  // was passed in. It goes first, to glow from behind the stick.
  p.rect({-24, -96}, {48, 176}, 24, flat(Color{colour.r, colour.g, colour.b, 0.25f}));
  p.rect({-13, -86}, {26, 152}, 13, ink(vertical(-86, lighter(colour, 0.55f), 66, colour)));
  p.rect({-4, -76}, {8, 128}, 4, flat(rgb(0xffffff, 0.7f)));
  // The grip starts at 56 while the stick runs down to 66, so it hides the stick's lower end.
  p.rect({-16, 56}, {32, 36}, 9, ink(vertical(56, rgb(0x8a8496), 92, rgb(0x5c566a))));
  p.circle({0, 106}, 10, {{}, kOutline, 4});
  p.restore();
}

// The sticks lean 24 degrees to either side and cross low down, near (141, 198), where the second
// lies over the first.
void cyalume(Painter& p) {
  glow_stick(p, {116, 142}, -24, rgb(0xff6fb8));
  glow_stick(p, {164, 146}, 24, rgb(0x46dcec));
  sparkle(p, {206, 74}, 14, rgb(0xfff176));
  sparkle(p, {74, 206}, 10, rgb(0xfff176));
  sparkle(p, {224, 170}, 8, kWhite);
}

// Built from back to front: handle, disc, blades, hub, then the guard. The disc covers the top of
// the handle, and the hub covers the inner ends of the blades.
void handheld_fan(Painter& p) {
  const Vec2 c{138, 108};
  p.rect({122, 150}, {32, 86}, 15, ink(vertical(150, rgb(0xaef0da), 236, rgb(0x5fcfac))));
  p.circle({138, 186}, 7, ink(kWhite, 3));
  p.circle(c, 64, ink(rgb(0xe4fbf3)));
  // Three blades at 20, 140 and 260 degrees. The restore on each turn undoes the rotation; without
  // it the angles would add up. A blade reaches 57 from the hub, just inside the rim at 58.
  for (int k = 0; k < 3; ++k) {
    p.save();
    p.translate(c);
    p.rotate(20.0f + 120.0f * static_cast<float>(k));
    p.ellipse({0, -29}, {18, 28}, ink(vertical(-56, rgb(0xbfe6ff), 0, rgb(0x7cc4f2)), 3));
    p.restore();
  }
  p.circle(c, 13, ink(rgb(0x5fcfac), 3));
  // The guard over the blades.
  const Ink wire{{}, rgb(0x4a3450, 0.45f), 2.5f};
  p.circle(c, 42, wire);
  // Eight spokes, 45 degrees apart. They start at 14, just clear of the hub's radius of 13, and
  // end at 60, under the 4 wide rim that is painted next and covers their ends.
  for (int k = 0; k < 8; ++k) {
    const float a = 3.14159265f * static_cast<float>(k) / 4;
    p.line({c.x + 14 * std::cos(a), c.y + 14 * std::sin(a)}, {c.x + 60 * std::cos(a), c.y + 60 * std::sin(a)}, 2.5f,
           flat(wire.line));
  }
  p.circle(c, 58, {{}, kOutline, 4});
  // The breeze.
  for (float dy : {-22.0f, 0.0f, 22.0f}) p.arc({196, 108 + dy}, 18, -50, 50, 5, flat(rgb(0x7cc4f2)));
}

// `at` is the centre of the note's head, and everything else is measured in sizes from it. At size
// 12 and (214, 112) the stem stands at x 220.6 and rises 24, to y 88. The head comes last, to
// cover the foot of the stem.
void music_note(Painter& p, Vec2 at, float size, Color colour) {
  const Ink ink_note = ink(colour, 3);
  p.line({at.x + size * 0.55f, at.y}, {at.x + size * 0.55f, at.y - size * 2}, size * 0.28f, flat(kOutline));
  p.line({at.x + size * 0.55f, at.y - size * 2}, {at.x + size * 1.2f, at.y - size * 1.5f}, size * 0.28f,
         flat(kOutline));
  p.save();
  p.translate(at);
  p.rotate(-20);
  p.ellipse({0, 0}, {size * 0.7f, size * 0.5f}, ink_note);
  p.restore();
}

// The cones are circles on a shared centre, painted from the largest to the smallest, since each
// would hide a smaller one painted before it.
void wooden_speaker(Painter& p) {
  p.rect({48, 66}, {150, 160}, 20, ink(vertical(66, rgb(0xf0c08a), 226, rgb(0xcf8e52))));
  const Ink grain = flat(rgb(0xa8672f, 0.35f));
  p.arc({70, 150}, 40, 250, 290, 3, grain);
  p.arc({176, 200}, 30, 200, 250, 3, grain);
  p.line({62, 86}, {62, 118}, 3, grain);
  p.line({186, 160}, {186, 200}, 3, grain);
  p.circle({123, 100}, 18, ink(rgb(0x5e4c58), 4));
  p.circle({123, 100}, 8, ink(rgb(0x9a8894), 3));
  p.circle({123, 170}, 42, ink(rgb(0x5e4c58)));
  p.circle({123, 170}, 30, ink(rgb(0x473842), 3));
  p.circle({123, 170}, 12, ink(rgb(0x9a8894), 3));
  p.circle({115, 160}, 4, flat(kShine));
  music_note(p, {214, 112}, 12, rgb(0xff7fa8));
  music_note(p, {224, 62}, 9, rgb(0x7cc4f2));
}

// Feet and top buttons come before the case and reach into it, so it covers their inner ends: the
// feet start at 202 while the case goes down to 210.
void digital_clock(Painter& p) {
  p.rect({70, 202}, {24, 18}, 6, ink(rgb(0xe37a9c), 4));
  p.rect({186, 202}, {24, 18}, 6, ink(rgb(0xe37a9c), 4));
  p.rect({94, 76}, {30, 16}, 6, ink(rgb(0xffe07a), 4));
  p.rect({156, 76}, {30, 16}, 6, ink(rgb(0x7cc4f2), 4));
  p.rect({48, 86}, {184, 124}, 28, ink(vertical(86, rgb(0xffe0ea), 210, rgb(0xffa8c2))));
  p.rect({66, 104}, {148, 72}, 12, ink(vertical(104, rgb(0x4a5a70), 176, rgb(0x2e3a4c)), 4));
  // (140, 140) is the middle of the screen, which spans 66 to 214 across and 104 to 176 down. Move
  // the two together.
  p.text("12:30", {140, 140}, 48, flat(rgb(0x9ff5c8)));
  for (int i = 0; i < 3; ++i)
    p.circle({110 + 30 * static_cast<float>(i), 192}, 6,
             ink(i == 0 ? rgb(0xffe07a) : i == 1 ? rgb(0x9ff5c8) : rgb(0x7cc4f2), 3));
  p.rect({60, 98}, {40, 8}, 4, flat(kShine));
}

// The two straps share one gradient from 40 to 240, so the shade seems to run on behind the watch.
// The case spans 80 to 200 and hides their inner ends.
void smartwatch(Painter& p) {
  const Paint band = vertical(40, rgb(0xc2b4ff), 240, rgb(0x8d78ec));
  p.rect({108, 38}, {64, 70}, 14, ink(band));
  p.rect({108, 170}, {64, 72}, 14, ink(band));
  for (float y : {196.0f, 214.0f}) p.circle({140, y}, 4, flat(kOutline));
  p.rect({190, 118}, {14, 28}, 5, ink(rgb(0xd4d8e6), 4));
  p.rect({84, 80}, {112, 120}, 34, ink(vertical(80, rgb(0x7a7f9a), 200, rgb(0x4e5370))));
  p.rect({96, 92}, {88, 96}, 24, ink(vertical(92, rgb(0x2e3350), 188, rgb(0x1c1f33)), 3));
  p.text("10:08", {140, 124}, 30, flat(kWhite));
  p.polygon(heart_points({120, 160}, 20), flat(rgb(0xff6f9c)));
  p.text("72", {154, 160}, 20, flat(rgb(0x9ff5c8)));
  p.rect({98, 92}, {30, 8}, 4, flat(rgb(0xffffff, 0.25f)));
}

// ---- Stage 2 ----

void accessory(Painter& p) {
  // A pearl necklace with a heart pendant, and a ring beside it.
  const Vec2 c{146, 70};
  // The bound is inclusive, giving 19 beads from 18 to 162 degrees on an ellipse around c. As y
  // grows downwards the string hangs: bead 9 is the lowest, at (146, 162), and the pendant's loop
  // at y 170 is placed to meet it.
  for (int i = 0; i <= 18; ++i) {
    const float a = 3.14159265f * (0.1f + 0.8f * static_cast<float>(i) / 18);
    const Vec2 bead{c.x + 84 * std::cos(a), c.y + 92 * std::sin(a)};
    p.circle(bead, 7, ink(rgb(0xfff8ee), 2.5f));
    p.circle({bead.x - 2, bead.y - 2}, 2.2f, flat(kWhite));
  }
  p.circle({146, 170}, 7, {{}, rgb(0xe8a93a), 4});
  p.polygon(heart_points({146, 202}, 52), ink(vertical(178, rgb(0xffb3cc), 230, rgb(0xff4f86))), 2);
  p.ellipse({134, 194}, {6, 9}, flat(kShine));
  // The ring.
  p.circle({74, 204}, 20, {{}, kOutline, 12});
  // The same circle again, 6 wide over the dark one 12 wide, which leaves 3 of outline on each
  // side of the gold.
  p.circle({74, 204}, 20, {{}, rgb(0xf5c842), 6});
  const Vec2 gem[] = {{62, 178}, {74, 168}, {86, 178}, {74, 190}};
  p.polygon(gem, ink(vertical(168, rgb(0xcff2ff), 190, rgb(0x6cc8f5)), 3), 1);
  sparkle(p, {206, 200}, 12, rgb(0xfff6b0));
}

// `at` is the centre of the round part and the tip stands 2.3 radii above it. The fill is in the
// caller's coordinates, so its gradient has to match the place: at y 178 with radius 14 the drop
// spans about 146 to 192, and the caller shades from 140 to 192.
void drop(Painter& p, Vec2 at, float r, Paint fill) {
  const Vec2 tip[] = {{at.x, at.y - r * 2.3f}, {at.x - r * 0.8f, at.y - r * 0.5f}, {at.x + r * 0.8f, at.y - r * 0.5f}};
  p.polygon(tip, silhouette(3), 2);
  p.circle(at, r, silhouette(3));
  p.polygon(tip, flat(fill), 2);
  p.circle(at, r, flat(fill));
  p.ellipse({at.x - r * 0.35f, at.y - r * 0.2f}, {r * 0.22f, r * 0.35f}, flat(kShine));
}

// Works downwards from the bulb, each part overlapping the one above: the cap ends at 98 and the
// collar starts at 94, the collar ends at 114 and the bottle starts at 108. The later part hides
// the joint.
void essential_oil(Painter& p) {
  p.ellipse({140, 50}, {16, 20}, ink(rgb(0x4e4356)));
  p.rect({112, 60}, {56, 38}, 10, ink(vertical(60, rgb(0x6e6278), 98, rgb(0x4e4356))));
  for (float x : {126.0f, 140.0f, 154.0f}) p.line({x, 68}, {x, 90}, 3, flat(rgb(0xffffff, 0.25f)));
  p.rect({120, 94}, {40, 20}, 6, ink(rgb(0xc07436)));
  p.rect({96, 108}, {88, 120}, 24, ink(vertical(108, rgb(0xf0b070, 0.95f), 228, rgb(0xb5622a))));
  p.rect({106, 136}, {68, 66}, 12, ink(rgb(0xfff6e6), 3));
  // The leaf and its vein are drawn upright about the origin and turned together.
  p.save();
  p.translate({140, 160});
  p.rotate(-30);
  p.ellipse({0, 0}, {10, 18}, ink(rgb(0x8fd88a), 3));
  p.line({0, -12}, {0, 12}, 2.5f, flat(kOutline));
  p.restore();
  p.text("OIL", {140, 188}, 15, flat(kOutline));
  p.rect({104, 116}, {10, 60}, 5, flat(kShine));
  drop(p, {212, 178}, 14, vertical(140, rgb(0xffe08a), 192, rgb(0xf0a040)));
  sparkle(p, {210, 110}, 10, rgb(0xfff6b0));
}

// Drawn lying level, then turned by -38 degrees, which lifts the hinge end: (84, 0) lands near
// (198, 94). The cord and heat marks are painted after the restore, in card coordinates, so they
// don't follow if the iron is moved or turned.
void hair_iron(Painter& p) {
  p.save();
  p.translate({132, 146});
  p.rotate(-38);
  const Paint arm = vertical(-30, rgb(0xffc2da), 30, rgb(0xf27aa8));
  p.rect({-88, -30}, {176, 26}, 13, ink(arm));
  p.rect({-88, 4}, {176, 26}, 13, ink(arm));
  // The arms leave a gap from -4 to 4; the plate, from -8 to 8, bridges it and overlaps both
  // edges.
  p.rect({-70, -8}, {96, 16}, 4, ink(rgb(0xd8dbe6), 3));
  p.circle({84, 0}, 22, ink(rgb(0xe06896)));
  p.circle({84, 0}, 8, ink(rgb(0xffc2da), 3));
  p.circle({40, -17}, 5, ink(rgb(0xff5a5a), 2.5f));
  p.rect({-84, -27}, {60, 7}, 3.5f, flat(kShine));
  p.restore();
  // The cord from the hinge, and a little heat.
  p.arc({212, 124}, 22, 40, 200, 6, ink(rgb(0x6e6278), 3));
  for (float d : {0.0f, 16.0f}) p.arc({70 + d, 104 - d}, 10, 200, 340, 4, flat(rgb(0xff9a7a, 0.8f)));
}

// The handle and two arms are one forked shape, so the frame helper is run twice, first as
// silhouette and then as fill, to keep outlines out of the joints. The balls come afterwards and
// cover the ends of the arms.
void facial_roller(Painter& p) {
  const Paint rose = vertical(80, rgb(0xffd9e3), 236, rgb(0xe8a0b4));
  const Vec2 fork{140, 142};
  auto frame = [&](const Ink& i) {
    p.rect({128, 136}, {24, 100}, 12, i);
    p.line(fork, {106, 100}, 16, i);
    p.line(fork, {174, 100}, 16, i);
  };
  frame(silhouette());
  frame(flat(rose));
  p.rect({134, 160}, {6, 64}, 3, flat(kShine));
  for (float x : {100.0f, 180.0f}) {
    // The gradient's ends are measured from x, so both balls are lit alike; fixed coordinates
    // would shade them differently.
    p.circle({x, 88}, 32, ink(Paint::linear({x - 24, 60}, rgb(0xffffff), {x + 20, 116}, rgb(0xbcc2d6))));
    p.ellipse({x - 12, 76}, {8, 12}, flat(rgb(0xffffff, 0.9f)));
  }
  sparkle(p, {140, 56}, 12, rgb(0xff9ac0));
  sparkle(p, {218, 150}, 9, rgb(0xfff6b0));
}

// The brim goes first, so the crown and the band overlap its inner end.
void brand_cap(Painter& p) {
  const Paint navy = vertical(60, rgb(0x6f86d6), 150, rgb(0x3a54a6));
  p.ellipse({196, 150}, {54, 16}, ink(rgb(0x2f4488)));
  // Other parts depend on this dome: 134 minus and plus 80 gives the band's ends at 54 and 214,
  // and 150 - 84 gives the button's y of 66.
  const std::vector<Vec2> crown = dome_points({134, 150}, {80, 84});
  p.polygon(crown, ink(navy), 4);
  p.line({134, 72}, {134, 150}, 3, flat(rgb(0x243670, 0.5f)));
  p.arc({190, 150}, 84, 200, 250, 3, flat(rgb(0x243670, 0.5f)));
  p.rect({54, 138}, {160, 16}, 6, ink(rgb(0x2f4488), 4));
  p.circle({134, 66}, 8, ink(rgb(0x2f4488), 4));
  p.circle({160, 108}, 24, ink(kWhite, 4));
  p.text("PM", {160, 108}, 22, flat(rgb(0xe0486c)));
  p.ellipse({94, 104}, {10, 20}, flat(rgb(0xffffff, 0.3f)));
}

void brand_shirt(Painter& p) {
  // The left half of the outline, from the collar round the sleeve to the hem.
  const Vec2 half[] = {{120, 56}, {80, 68}, {40, 106}, {64, 138}, {88, 122}, {90, 228}};
  std::vector<Vec2> shirt(std::begin(half), std::end(half));
  // Mirrors each point about x 140 and walks the half backwards, so the outline goes on from the
  // hem at (90, 228) to (190, 228) and back up to the collar. Walked forwards, the edges would
  // cross. The start at 5 is the last index of `half` and must follow its length.
  for (int i = 5; i >= 0; --i) shirt.push_back({280 - half[i].x, half[i].y});
  p.save();  // a little smaller, clear of the badge
  p.translate({152, 158});
  // This nests inside the scaling in prize_card: the plain picture shows the shirt at 0.88 times
  // 0.88, about 0.77. The restore below undoes just this inner step.
  p.scale(0.88f);
  p.translate({-140, -142});
  p.polygon(shirt, ink(vertical(56, rgb(0xffffff), 228, rgb(0xe2e6f4))), 6);
  p.arc({140, 54}, 22, 15, 165, 9, ink(rgb(0xe0486c), 3));
  p.line({56, 112}, {74, 132}, 3, flat(rgb(0x4a3450, 0.4f)));
  p.line({224, 112}, {206, 132}, 3, flat(rgb(0x4a3450, 0.4f)));
  const Vec2 crown_shape[] = {{116, 124}, {118, 100}, {128, 112}, {140, 96}, {152, 112}, {162, 100}, {164, 124}};
  p.polygon(crown_shape, ink(rgb(0xffd84a), 3), 2);
  p.text("PM", {140, 152}, 40, flat(rgb(0xe0486c)));
  p.rect({106, 178}, {68, 6}, 3, flat(rgb(0xe0486c)));
  p.restore();
}

}  // namespace

// ---- Stage 3: the consoles, in three colours each ----

namespace {
// `light` and `body` are the top and bottom of the shell's gradient; `accent` colours the buttons.
struct ConsoleColour {
  Color light, body, accent;
};
constexpr ConsoleColour kConsoleColours[] = {
    {rgb(0xffb8b0), rgb(0xf46a6a), rgb(0x7cc4f2)},  // 1 coral
    {rgb(0xb0dcff), rgb(0x4f9ae8), rgb(0xffd84a)},  // 2 sky
    {rgb(0xfff0a0), rgb(0xf2c230), rgb(0xf46a9a)},  // 3 lemon
};
// Turns a colour counted from 1 into a row: 1, 2 and 3 give 0, 1 and 2, and 4 wraps to the first.
// The added 3 keeps 0, which gives row 2, from making a negative index. The divisor is the number
// of rows, so it must change with the table.
const ConsoleColour& console_colour(int colour) { return kConsoleColours[(colour - 1 + 3) % 3]; }

// `spread` runs from the centre to each button's centre, so neighbours are 1.41 spreads apart:
// 18.4 for a spread of 13, which leaves room between buttons of radius 7.
void buttons(Painter& p, Vec2 c, float spread, float r, Color colour) {
  p.circle({c.x, c.y - spread}, r, ink(colour, 3));
  p.circle({c.x + spread, c.y}, r, ink(colour, 3));
  p.circle({c.x, c.y + spread}, r, ink(colour, 3));
  p.circle({c.x - spread, c.y}, r, ink(colour, 3));
}

// `arm` is half the cross's length: 16 gives bars 32 long. The bars are laid down as silhouettes
// first and then filled, so no outline cuts through the middle.
void dpad(Painter& p, Vec2 c, float arm, float width) {
  auto cross = [&](const Ink& i) {
    p.rect({c.x - arm, c.y - width / 2}, {2 * arm, width}, 3, i);
    p.rect({c.x - width / 2, c.y - arm}, {width, 2 * arm}, 3, i);
  };
  cross(silhouette(3));
  cross(flat(rgb(0x4e4858)));
}
}  // namespace

// Colour is 1 to 3, as in the table above. The body comes first, and the screen and controls are
// laid on it.
void paint_handheld_console(Painter& p, int colour) {
  const ConsoleColour& c = console_colour(colour);
  p.rect({36, 92}, {208, 116}, 44, ink(vertical(92, c.light, 208, c.body)));
  p.rect({94, 104}, {92, 88}, 12, ink(rgb(0x3b3f50), 4));
  p.rect({102, 112}, {76, 72}, 6, flat(vertical(112, rgb(0xb4f0ff), 184, rgb(0x5cb8f0))));
  p.polygon(star_points({140, 146}, 20, 9, 5), ink(rgb(0xffe066), 3), 1);
  p.rect({104, 114}, {30, 6}, 3, flat(rgb(0xffffff, 0.5f)));
  dpad(p, {66, 144}, 16, 12);
  buttons(p, {212, 144}, 13, 7, c.accent);
  p.rect({58, 176}, {14, 6}, 3, ink(rgb(0x4e4858), 2));
  p.rect({208, 176}, {14, 6}, 3, ink(rgb(0x4e4858), 2));
  p.rect({52, 102}, {34, 8}, 4, flat(kShine));
}

// The machine picture shrinks this to 0.30, so fine detail added here is nearly lost there.
void paint_home_console(Painter& p, int colour) {
  const ConsoleColour& c = console_colour(colour);
  // The console, lying flat, behind its controller.
  p.rect({86, 56}, {150, 72}, 18, ink(vertical(56, rgb(0xffffff), 128, rgb(0xdcdfe8))));
  p.rect({86, 102}, {150, 26}, 12, ink(vertical(102, c.light, 128, c.body), 4));
  p.rect({104, 74}, {84, 8}, 4, ink(rgb(0x4e4858), 3));
  p.circle({214, 78}, 6, ink(c.accent, 3));
  p.rect({98, 62}, {50, 6}, 3, flat(kShine));
  // The controller.
  auto pad = [&](const Ink& i) {
    p.rect({84, 152}, {112, 50}, 25, i);
    p.circle({96, 200}, 24, i);
    p.circle({184, 200}, 24, i);
  };
  // The middle and the two grips are merged by the silhouette pass. The fill's gradient ends at
  // 224, the bottom of the grips, so it runs unbroken over all three shapes.
  pad(silhouette());
  pad(flat(vertical(152, c.light, 224, c.body)));
  dpad(p, {104, 178}, 12, 9);
  buttons(p, {176, 178}, 10, 5.5f, c.accent);
  p.circle({124, 200}, 9, ink(rgb(0x4e4858), 3));
  p.circle({156, 200}, 9, ink(rgb(0x4e4858), 3));
  // The cord is a quarter circle from (132, 152), on the pad's top edge, up to (156, 128), the
  // console's bottom edge. Moving either one means fitting this arc again.
  p.arc({156, 152}, 24, 180, 270, 4, flat(kOutline));
}

// ---- Stage 4 ----

namespace {

// The gradient runs sideways, which makes the flat rectangle look round. The body's sides are at
// 140 minus and plus 62, matching the radius of both ellipses. Body and base are merged by
// silhouettes first; the lid is outlined by itself, because its whole rim shows.
void ration_can(Painter& p) {
  const Paint tin = Paint::linear({80, 0}, rgb(0xeef1f6), {200, 0}, rgb(0xa4acbf));
  p.ellipse({140, 216}, {62, 16}, silhouette());
  p.rect({78, 90}, {124, 126}, 0, silhouette());
  p.ellipse({140, 216}, {62, 16}, flat(tin));
  p.rect({78, 90}, {124, 126}, 0, flat(tin));
  p.rect({78, 124}, {124, 70}, 0, flat(vertical(124, rgb(0xffb07a), 194, rgb(0xf2783c))));
  p.line({78, 124}, {202, 124}, 4, flat(kOutline));
  p.line({78, 194}, {202, 194}, 4, flat(kOutline));
  p.text("非常食", {140, 159}, 34, {kWhite, kOutline, 3});
  p.ellipse({140, 90}, {62, 16}, ink(rgb(0xf2f4f8)));
  p.ellipse({140, 90}, {50, 11}, {{}, rgb(0x4a3450, 0.4f), 3});
  p.ellipse({152, 88}, {16, 7}, {{}, rgb(0x8a90a4), 4});
  p.rect({90, 100}, {10, 96}, 5, flat(kShine));
}

// The probe is painted after the steak, to lie over it. In its own frame it points straight down,
// and the turn of 22 degrees swings it left, so its end at (0, 114) lands near (103, 222).
void thermometer(Painter& p) {
  // A steak, and a probe thermometer stuck in it.
  const Vec2 steak[] = {{92, 208}, {110, 194}, {150, 190}, {192, 196}, {210, 210}, {198, 226}, {158, 232}, {110, 228}};
  p.polygon(steak, ink(rgb(0xfbe6d8)), 12);
  p.polygon(steak, flat(vertical(190, rgb(0xd0704e), 232, rgb(0x9a4230))), 3);
  for (float k : {0.0f, 26.0f, 52.0f}) p.line({118 + k, 222}, {138 + k, 198}, 4, flat(rgb(0x5a2418, 0.55f)));
  p.save();
  p.translate({146, 116});
  p.rotate(22);
  p.rect({-5, 30}, {10, 84}, 5, ink(vertical(30, rgb(0xf2f4f8), 114, rgb(0xb4bac8)), 4));
  p.rect({-36, -72}, {72, 108}, 26, ink(vertical(-72, rgb(0xffcc7a), 36, rgb(0xf59a3a))));
  p.rect({-26, -58}, {52, 38}, 9, ink(rgb(0xdff7e6), 3));
  p.text("75°", {0, -39}, 22, flat(kOutline));
  p.circle({0, 6}, 10, ink(kWhite, 3));
  p.rect({-30, -66}, {8, 40}, 4, flat(kShine));
  p.restore();
  for (float dx : {0.0f, 18.0f}) p.arc({194 + dx, 160}, 10, 200, 340, 4, flat(rgb(0xffffff, 0.9f)));
}

void smokeless_grill(Painter& p) {
  p.rect({44, 150}, {192, 66}, 20, ink(vertical(150, rgb(0xfffaf2), 216, rgb(0xe6dccc))));
  p.circle({208, 184}, 12, ink(rgb(0xff9a7a), 4));
  p.circle({74, 184}, 5, flat(rgb(0x5fd08a)));
  p.rect({56, 112}, {168, 48}, 18, ink(rgb(0x4e4856)));
  // Five bars, 8 apart from y 120 to 152, inside the plate's 112 to 160. They go down before the
  // food, which hides them.
  for (int i = 0; i < 5; ++i) p.line({70, 120.0f + 8 * static_cast<float>(i)}, {210, 120.0f + 8 * static_cast<float>(i)}, 2.5f, flat(rgb(0x8a8494)));
  p.save();
  p.translate({98, 132});
  p.rotate(-12);
  p.rect({-30, -10}, {60, 20}, 10, ink(vertical(-10, rgb(0xf08a6a), 10, rgb(0xc0503a)), 4));
  p.restore();
  p.ellipse({166, 134}, {30, 15}, ink(vertical(120, rgb(0xe8a07a), 150, rgb(0xb8664a)), 4));
  p.line({150, 130}, {182, 138}, 3, flat(rgb(0xfff0e6, 0.8f)));
  p.ellipse({134, 118}, {12, 8}, ink(rgb(0x7fd06a), 3));
  // No smoke: a wisp, crossed out.
  p.arc({200, 68}, 9, 100, 260, 5, flat(rgb(0x7a748a)));
  // The two arcs form an S: the lower bulges left, the upper bulges right, and they meet near
  // (200, 59), the middle of the ring.
  p.arc({200, 50}, 9, -80, 80, 5, flat(rgb(0x7a748a)));
  p.circle({200, 58}, 24, {{}, rgb(0xf2506a), 6});
  // The slash goes 17 each way from the ring's centre, which is 24 along the diagonal, so its ends
  // sit on the ring of radius 24.
  p.line({183, 75}, {217, 41}, 6, flat(rgb(0xf2506a)));
}

// The handle starts at 150, under the pan that reaches 160, so the pan must be painted after it.
void hot_sandwich_maker(Painter& p) {
  // A direct-fire press: a square pan on a long handle, and a toasted half.
  p.rect({150, 92}, {92, 22}, 11, ink(rgb(0x4e4856)));
  p.rect({40, 52}, {120, 104}, 22, ink(vertical(52, rgb(0x6e6878), 156, rgb(0x3e3946))));
  p.rect({54, 66}, {92, 76}, 14, {{}, rgb(0xffffff, 0.25f), 3});
  p.line({60, 136}, {140, 72}, 3, flat(rgb(0xffffff, 0.25f)));
  const Vec2 bread[] = {{104, 226}, {222, 226}, {222, 132}};
  p.polygon(bread, ink(vertical(132, rgb(0xffd98a), 226, rgb(0xe8a848))), 8);
  for (float k : {0.0f, 22.0f, 44.0f}) p.line({150 + k, 222}, {214, 170 - k}, 4, flat(rgb(0xa0602a, 0.6f)));
  p.rect({100, 214}, {126, 16}, 8, ink(rgb(0xffd84a), 3));
  p.circle({122, 232}, 7, ink(rgb(0xffd84a), 3));
  p.rect({100, 204}, {126, 10}, 5, ink(rgb(0xff9ab0), 3));
  for (float dx : {0.0f, 20.0f}) p.arc({92 + dx, 184}, 9, 200, 340, 4, flat(rgb(0xffffff, 0.9f)));
}

void hand_blender(Painter& p) {
  // The cup behind, the blender, then the cup's glass in front.
  p.rect({76, 166}, {128, 72}, 16, flat(vertical(180, rgb(0xffa8c8, 0.8f), 238, rgb(0xff7aa8, 0.8f))));
  p.save();
  p.translate({140, 130});
  p.rotate(12);
  p.rect({-10, 4}, {20, 70}, 6, ink(vertical(0, rgb(0xeef1f6), 70, rgb(0xb4bac8)), 4));
  const Vec2 bell[] = {{-28, 100}, {28, 100}, {14, 66}, {-14, 66}};
  p.polygon(bell, ink(vertical(66, rgb(0xeef1f6), 100, rgb(0xa4acbf)), 4), 5);
  p.rect({-26, -96}, {52, 104}, 24, ink(vertical(-96, rgb(0xb4f0dc), 8, rgb(0x5cc8a4))));
  p.rect({-8, -70}, {16, 28}, 8, ink(kWhite, 3));
  p.rect({-20, -88}, {8, 50}, 4, flat(kShine));
  p.restore();
  // The front of the glass has an alpha of 0.25, so the blender shows through. It starts 6 above
  // the drink, leaving a strip of empty cup.
  p.rect({76, 160}, {128, 78}, 16, {rgb(0xffffff, 0.25f), kOutline, kLine});
  p.line({84, 170}, {84, 228}, 5, flat(rgb(0xffffff, 0.6f)));
  for (Vec2 d : {Vec2{64, 150}, Vec2{214, 144}, Vec2{222, 170}}) p.circle(d, 6, ink(rgb(0xff8ab4), 3));
}

// The far edge is 156 wide and the near edge 208, which tilts the plate away from the viewer; the
// rings are flattened to match. The front panel overlaps the near edge by 4.
void ih_cooktop(Painter& p) {
  const Vec2 top[] = {{62, 96}, {218, 96}, {244, 176}, {36, 176}};
  p.polygon(top, ink(vertical(96, rgb(0x5a5468), 176, rgb(0x2e2a38))), 8);
  p.rect({28, 172}, {224, 36}, 10, ink(vertical(172, rgb(0xf4f2f8), 208, rgb(0xd0ccdc))));
  for (float cx : {100.0f, 182.0f}) {
    p.ellipse({cx, 136}, {40, 20}, flat(rgb(0xff7a3a, 0.25f)));
    p.ellipse({cx, 136}, {36, 17}, {{}, rgb(0xff8a3d), 4});
    p.ellipse({cx, 136}, {22, 10}, {{}, rgb(0xffb06a), 3});
  }
  p.text("IH", {140, 108}, 16, flat(rgb(0xffffff, 0.7f)));
  for (int i = 0; i < 4; ++i)
    p.rect({150 + 22 * static_cast<float>(i), 184}, {14, 12}, 4, ink(i == 0 ? rgb(0xff9a7a) : rgb(0xffffff), 3));
  p.rect({52, 182}, {60, 16}, 5, ink(rgb(0x3e3a4a), 3));
  p.text("1400W", {82, 190}, 11, flat(rgb(0x9ff5c8)));
  p.line({72, 104}, {56, 160}, 4, flat(rgb(0xffffff, 0.2f)));
}

// ---- Stage 5 ----

void hard_disk(Painter& p) {
  // The cable and plug come first, in card coordinates, so the tilted case covers where they go
  // in.
  p.arc({152, 236}, 36, 180, 270, 7, ink(rgb(0x4e4858), 3));
  p.rect({104, 222}, {22, 18}, 4, ink(rgb(0xd4d8e6), 3));
  p.save();
  p.translate({140, 146});
  p.rotate(-8);
  p.rect({-66, -84}, {132, 164}, 22, ink(vertical(-84, rgb(0x7a809a), 80, rgb(0x434860))));
  p.rect({-52, -70}, {104, 136}, 14, {{}, rgb(0xffffff, 0.2f), 3});
  // A wide faint disc under a small solid one makes the lamp glow.
  p.circle({44, -62}, 10, flat(rgb(0x5ff0a0, 0.35f)));
  p.circle({44, -62}, 5, flat(rgb(0x7fffc0)));
  p.text("HDD", {0, 0}, 30, flat(kWhite));
  p.rect({-40, 40}, {80, 8}, 4, flat(Paint::linear({-40, 0}, rgb(0x46dcec), {40, 0}, rgb(0xff6fb8))));
  p.rect({-58, -76}, {10, 60}, 5, flat(rgb(0xffffff, 0.3f)));
  p.restore();
}

// The shell is symmetrical about x 140, and the light strips at 90 and 190 mirror each other. A
// change on one side needs its twin.
void gaming_mouse(Painter& p) {
  p.arc({140, 40}, 24, 90, 200, 6, ink(rgb(0x4e4858), 3));
  const Vec2 shell[] = {{140, 62}, {184, 82}, {196, 158}, {178, 228}, {102, 228}, {84, 158}, {96, 82}};
  p.polygon(shell, ink(vertical(62, rgb(0x5e6278), 228, rgb(0x30333f))), 14);
  p.line({140, 58}, {140, 126}, 3, flat(kOutline));
  p.line({86, 128}, {194, 128}, 3, flat(kOutline));
  p.rect({133, 84}, {14, 30}, 7, ink(rgb(0xff4fa0), 3));
  const Paint rgb_strip = vertical(140, rgb(0x46dcec), 220, rgb(0xc86fff));
  p.line({90, 150}, {102, 214}, 6, flat(rgb_strip));
  p.line({190, 150}, {178, 214}, 6, flat(rgb_strip));
  const Vec2 logo[] = {{140, 160}, {156, 190}, {124, 190}};
  p.polygon(logo, flat(rgb(0x46dcec)), 3);
  p.rect({78, 140}, {10, 16}, 3, ink(rgb(0x8a8ea4), 2.5f));
  p.rect({78, 162}, {10, 16}, 3, ink(rgb(0x8a8ea4), 2.5f));
  p.rect({104, 84}, {10, 30}, 5, flat(rgb(0xffffff, 0.25f)));
}

void gaming_keyboard(Painter& p) {
  p.save();
  p.translate({140, 146});
  p.rotate(-10);
  p.rect({-108, -56}, {216, 112}, 16, ink(vertical(-56, rgb(0x5a5e72), 56, rgb(0x30333f))));
  // Four rows of 11 keys and a last row of three. Both kinds run from -94 to 94: the eleventh key
  // starts at 80 and is 14 wide, and the last row uses widths 38, 104 and 38 with gaps of 4.
  for (int row = 0; row < 5; ++row) {
    const int keys = row == 4 ? 3 : 11;
    for (int k = 0; k < keys; ++k) {
      const float w = row == 4 ? (k == 1 ? 104 : 38) : 14;
      const float x = row == 4 ? (k == 0 ? -94.0f : k == 1 ? -52.0f : 56.0f) : -94.0f + 17.4f * static_cast<float>(k);
      const float y = -46.0f + 18.5f * static_cast<float>(row);
      // The hue grows to the right and by 12 with each row. The top right key gets 180 + 174 * 1.2
      // = 388.8, past 360, which on the colour wheel is 28.8.
      const float hue = 180 + (x + 94) * 1.2f + static_cast<float>(row) * 12;
      p.rect({x, y}, {w, 14}, 3.5f, ink(hsv(hue, 0.45f, 1), 2));
    }
  }
  p.restore();
}

void gaming_router(Painter& p) {
  const float angles[] = {-40, -24, -8, 8, 24, 40};
  // The antennas fan out about x 140. Their angles are measured from upright, hence sine for x and
  // minus cosine for y: the first, at -40, goes from (76, 150) to about (35, 101). The lid comes
  // later and hides their feet.
  for (int i = 0; i < 6; ++i) {
    const float a = angles[i] * 3.14159265f / 180;
    const Vec2 base{76 + 25.6f * static_cast<float>(i), 150};
    const Vec2 tip{base.x + 64 * std::sin(a), base.y - 64 * std::cos(a)};
    p.line(base, tip, 14, ink(rgb(0x3e3a4a), 4));
    p.circle(tip, 5, flat(rgb(0xff4f6a)));
  }
  const Vec2 top[] = {{70, 140}, {210, 140}, {230, 170}, {50, 170}};
  p.polygon(top, ink(vertical(140, rgb(0x6a6478), 170, rgb(0x4a4556))), 8);
  p.rect({42, 166}, {196, 40}, 12, ink(vertical(166, rgb(0x4a4556), 206, rgb(0x2e2a38))));
  p.line({70, 176}, {210, 176}, 4, flat(rgb(0xff4f6a)));
  for (int i = 0; i < 6; ++i) p.circle({80 + 24 * static_cast<float>(i), 192}, 4, flat(hsv(160 + 30.0f * static_cast<float>(i), 0.6f, 1)));
  const Vec2 x_logo[] = {{128, 148}, {152, 148}, {140, 162}};
  p.polygon(x_logo, flat(rgb(0xff4f6a)), 2);
  // 270 degrees points up, so arcs from 230 to 310 open upwards from the dot painted next.
  for (float r : {18.0f, 32.0f, 46.0f}) p.arc({140, 104}, r, 230, 310, 6, flat(rgb(0x46dcec)));
  p.circle({140, 104}, 5, flat(rgb(0x46dcec)));
}

void gaming_monitor(Painter& p) {
  p.save();  // drawn large, shown smaller, clear of the badge
  p.translate({150, 158});
  // In the plain picture this adds to prize_card's own scaling, so the monitor is painted at about
  // 0.70.
  p.scale(0.8f);
  p.translate({-140, -146});
  const Vec2 foot[] = {{86, 230}, {194, 230}, {170, 214}, {110, 214}};
  p.polygon(foot, ink(rgb(0x4e4a5c)), 6);
  p.rect({126, 180}, {28, 40}, 6, ink(rgb(0x5e5a6e)));
  p.rect({26, 62}, {228, 134}, 14, ink(rgb(0x34384a)));
  p.rect({36, 72}, {208, 110}, 6, flat(vertical(72, rgb(0x6a4cf0), 182, rgb(0xff6fae))));
  p.circle({188, 108}, 18, flat(rgb(0xffe066)));
  // Nothing clips the hills to the screen, so their outer points are set on its edges: 36 and 244
  // across, 182 at the bottom.
  const Vec2 hills[] = {{36, 182}, {36, 150}, {80, 118}, {116, 150}, {150, 126}, {196, 164}, {244, 140}, {244, 182}};
  p.polygon(hills, flat(rgb(0x3a2a7a, 0.85f)));
  p.text("1P", {72, 92}, 20, flat(kWhite));
  p.rect({70, 192}, {140, 4}, 2, flat(Paint::linear({70, 0}, rgb(0x46dcec), {210, 0}, rgb(0xff6fb8))));
  p.restore();
}

// The side panel is painted before the front, which overlaps its left edge.
void gaming_pc(Painter& p) {
  p.save();
  p.translate({156, 152});
  p.scale(0.88f);
  p.translate({-143, -142});
  const Vec2 side[] = {{190, 50}, {216, 64}, {216, 226}, {190, 238}};
  p.polygon(side, ink(rgb(0x25283a)), 4);
  p.rect({70, 44}, {124, 196}, 14, ink(vertical(44, rgb(0x4a4e64), 240, rgb(0x2a2d3c))));
  p.rect({82, 62}, {100, 166}, 8, ink(vertical(62, rgb(0x3a2a78), 228, rgb(0x1c2450)), 3));
  const Color rings[] = {rgb(0x46dcec), rgb(0xff6fb8), rgb(0x8aff8a)};
  // Fans at y 94, 146 and 198. Each has four blades a quarter turn apart, and each fan starts 30
  // degrees further round, so they don't look stamped. A blade reaches 20 from the centre, inside
  // the ring at 24.
  for (int i = 0; i < 3; ++i) {
    const Vec2 c{132, 94 + 52 * static_cast<float>(i)};
    p.circle(c, 24, {rgb(0x1c1f2c), rings[i], 5});
    for (int b = 0; b < 4; ++b) {
      p.save();
      p.translate(c);
      p.rotate(25.0f + 90.0f * static_cast<float>(b) + 30.0f * static_cast<float>(i));
      p.ellipse({0, -10}, {6, 10}, flat(rgb(0x5a5e78)));
      p.restore();
    }
    p.circle(c, 5, flat(rings[i]));
  }
  p.circle({178, 52}, 4, flat(rgb(0x46dcec)));
  p.rect({88, 68}, {8, 60}, 4, flat(rgb(0xffffff, 0.2f)));
  p.rect({80, 236}, {20, 8}, 3, ink(rgb(0x25283a), 3));
  p.rect({164, 236}, {20, 8}, 3, ink(rgb(0x25283a), 3));
  p.restore();
}

}  // namespace

// ---- Motifs the machines reuse ----

void paint_kitchen_motif(Painter& p, int which) {
  // 0 is the grill and 1 the sandwich maker; any other number gives the can, so a wrong value
  // still paints something.
  if (which == 0) smokeless_grill(p);
  else if (which == 1) hot_sandwich_maker(p);
  else ration_can(p);
}

// Stands outside the unnamed namespace, so other sources can reach motifs that are private to this
// one. Any number but 0 and 1 gives the hard disk.
void paint_gaming_motif(Painter& p, int which) {
  if (which == 0) gaming_mouse(p);
  else if (which == 1) gaming_keyboard(p);
  else hard_disk(p);
}

// ---- The table ----

namespace {

// Goes round prize_card: it belongs to no machine, so it paints its own grey card and has no badge
// or plain twin.
void never_won(Painter& p) {
  card(p, kCard, rgb(0xe6e6ee), rgb(0xb0b0c0));
  p.text("？", {128, 132}, 168, {kWhite, rgb(0x9898aa), 8});
}

// Each prize twice: with its badge, and plain.
#define PRIZE(name, stage, rank, motif)                                                     \
  Recipe{name, 256, 256, [](Painter& p) { prize_card(p, stage, rank, motif, true); }},      \
      Recipe {                                                                              \
    name ".plain", 256, 256, [](Painter& p) { prize_card(p, stage, rank, motif, false); }   \
  }
// Fixes the colour of a two argument painter, to fit the one argument motif prize_card takes. The
// lambda captures nothing, so the colour must be a constant and not a local variable.
#define CONSOLE_MOTIF(kind, colour) [](Painter& q) { kind(q, colour); }
// Stage 3 and rank S are fixed here, as the six console prizes share both.
#define CONSOLE(name, kind, colour)                                                                      \
  Recipe{name, 256, 256, [](Painter& p) { prize_card(p, 3, 'S', CONSOLE_MOTIF(kind, colour), true); }}, \
      Recipe {                                                                                           \
    name ".plain", 256, 256, [](Painter& p) { prize_card(p, 3, 'S', CONSOLE_MOTIF(kind, colour), false); } \
  }

// 30 prizes give 60 recipes, and the unwon card makes 61. A name must be a string literal, because
// ".plain" is joined to it by the compiler. The stage and rank are separate arguments, not read
// from the name, so keep them in step by hand.
const Recipe kPrizes[] = {
    PRIZE("e1", 1, 'E', slime),
    PRIZE("d1", 1, 'D', cyalume),
    PRIZE("c1", 1, 'C', handheld_fan),
    PRIZE("b1", 1, 'B', wooden_speaker),
    PRIZE("a1", 1, 'A', digital_clock),
    PRIZE("s1", 1, 'S', smartwatch),
    PRIZE("e2", 2, 'E', accessory),
    PRIZE("d2", 2, 'D', essential_oil),
    PRIZE("c2", 2, 'C', hair_iron),
    PRIZE("b2", 2, 'B', facial_roller),
    PRIZE("a2", 2, 'A', brand_cap),
    PRIZE("s2", 2, 'S', brand_shirt),
    CONSOLE("6s3", paint_handheld_console, 1),
    CONSOLE("5s3", paint_handheld_console, 2),
    CONSOLE("4s3", paint_handheld_console, 3),
    CONSOLE("3s3", paint_home_console, 1),
    CONSOLE("2s3", paint_home_console, 2),
    CONSOLE("1s3", paint_home_console, 3),
    PRIZE("e4", 4, 'E', ration_can),
    PRIZE("d4", 4, 'D', thermometer),
    PRIZE("c4", 4, 'C', smokeless_grill),
    PRIZE("b4", 4, 'B', hot_sandwich_maker),
    PRIZE("a4", 4, 'A', hand_blender),
    PRIZE("s4", 4, 'S', ih_cooktop),
    PRIZE("e5", 5, 'E', hard_disk),
    PRIZE("d5", 5, 'D', gaming_mouse),
    PRIZE("c5", 5, 'C', gaming_keyboard),
    PRIZE("b5", 5, 'B', gaming_router),
    PRIZE("a5", 5, 'A', gaming_monitor),
    PRIZE("s5", 5, 'S', gaming_pc),
    {"hatena2", 256, 256, never_won},
};

#undef PRIZE
#undef CONSOLE
#undef CONSOLE_MOTIF

}  // namespace

// The span points into the static table and copies nothing, so it stays valid as long as the
// program runs.
std::span<const Recipe> prize_recipes() { return kPrizes; }

}  // namespace pm::pictures
