// The notification icons, the UI's buttons and marks, and the title logo.
// The arrows and the small notification icon are plain white on
// transparent, so an Image's colour can tint them; the rest are in colour.

#include "content/picture_recipes.h"

namespace pm::pictures {

namespace {

// The square marks below are drawn in fixed coordinates around a centre of 64, so changing this
// side alone would not rescale them.
constexpr int kIcon = 128;

// ---- Notification icons ----

void small_icon(Painter& p) {
  // A claw holding a coin, as a white silhouette for the status bar.
  const Ink white = flat(kWhite);
  p.line({32, 2}, {32, 14}, 4, white);
  p.rect({20, 12}, {24, 12}, 5, white);
  // One pass per prong, mirrored about x = 32: the elbows land at 12 and 52, the tips at 19 and
  // 45, where they meet the coin's edge.
  for (float side : {-1.0f, 1.0f}) {
    p.line({32 + side * 8, 22}, {32 + side * 20, 36}, 5, white);
    p.line({32 + side * 20, 36}, {32 + side * 13, 50}, 5, white);
  }
  p.circle({32, 48}, 11, white);
}

void large_icon(Painter& p) {
  p.rect({8, 8}, {240, 240}, 56, ink(vertical(8, rgb(0xffc2d8), 248, rgb(0xff6f9c)), 6));
  p.circle({128, 140}, 96, flat(rgb(0xffffff, 0.25f)));
  for (Vec2 d : {Vec2{40, 60}, Vec2{214, 84}, Vec2{200, 210}}) sparkle(p, d, 14, rgb(0xfff6b0));
  // The claw, lifting a capsule.
  p.line({128, 8}, {128, 64}, 8, ink(rgb(0xb4bac8), 3));
  const Ink metal = ink(rgb(0xe4e8f2), 5);
  // Moving the origin to x = 128 lets a change of sign mirror the prongs. The restore matters, as
  // everything after it uses canvas coordinates again.
  p.save();
  p.translate({128, 0});
  for (float side : {-1.0f, 1.0f}) {
    p.line({side * 16, 80}, {side * 54, 118}, 16, metal);
    p.line({side * 54, 118}, {side * 40, 170}, 16, metal);
  }
  p.restore();
  // Painted after the cable and prongs to hide their ends: it spans y 58 to 92, while the cable
  // stops at 64 and the prongs start at 80.
  p.rect({96, 58}, {64, 34}, 14, ink(vertical(58, rgb(0xfff09a), 92, rgb(0xf5b82a))));
  p.circle({128, 160}, 40, ink(kWhite));
  // Angles run clockwise from the right because y grows downward, so 180 to 360 is the upper half.
  // The lower half stays white.
  p.pie({128, 160}, 40, 180, 360, flat(vertical(120, rgb(0xa6e6ff), 160, rgb(0x4aa2f0))));
  p.line({88, 160}, {168, 160}, 4, flat(kOutline));
  // The rim is stroked again because the coloured half and the seam were painted over the first
  // one.
  p.circle({128, 160}, 40, {{}, kOutline, kLine});
  p.ellipse({112, 140}, {8, 12}, flat(kShine));
  p.text("ぷるもち", {128, 222}, 36, {kWhite, kOutline, 4});
}

// ---- Buttons and marks ----

void arrow(Painter& p, float degrees) {
  // Drawn pointing right, then turned about the centre.
  p.translate({64, 64});
  // Turning after the move keeps the pivot at the centre. At 90 degrees the tip (44, 0) goes to
  // (0, 44), which is (64, 108) on the canvas, so the arrow points down.
  p.rotate(degrees);
  const Vec2 shape[] = {{-42, -14}, {6, -14}, {6, -38}, {44, 0}, {6, 38}, {6, 14}, {-42, 14}};
  p.polygon(shape, flat(kWhite), 6);
}

void coin(Painter& p) {
  const Color rim = rgb(0xb0761a);
  p.circle({64, 64}, 56, {vertical(8, rgb(0xffe680), 120, rgb(0xf5b025)), rim, 6});
  p.circle({64, 64}, 42, {{}, rgb(0xe09a1c), 4});
  // A five-pointed star reaches 26 up but only about 21 down, so a centre at 66 spans roughly 40
  // to 87 and looks centred on 64.
  p.polygon(star_points({64, 66}, 26, 12, 5), {vertical(40, rgb(0xfff6c0), 92, rgb(0xffd24a)), rim, 4}, 2);
  p.arc({64, 64}, 48, 200, 250, 6, flat(rgb(0xffffff, 0.7f)));
}

void home(Painter& p) {
  const Vec2 roof[] = {{64, 18}, {112, 62}, {16, 62}};
  // The whole shape goes down first in one silhouette ink, then the coloured parts cover it, so no
  // outline runs between walls, roof and chimney. The coordinates are repeated below and must
  // change together.
  auto house = [&](const Ink& i) {
    p.rect({26, 52}, {76, 60}, 10, i);
    p.polygon(roof, i, 6);
    p.rect({82, 20}, {14, 30}, 4, i);
  };
  house(silhouette());
  // The chimney comes before the roof, whose slope hides its foot: the foot is at y 50, and the
  // slope crosses it between about 34 and 47.
  p.rect({82, 20}, {14, 30}, 4, flat(rgb(0xc98a5a)));
  p.rect({26, 52}, {76, 60}, 10, flat(vertical(52, rgb(0xfff8ee), 112, rgb(0xffe2c4))));
  p.polygon(roof, flat(vertical(12, rgb(0xffa8c4), 66, rgb(0xff6f9c))), 6);
  p.rect({52, 76}, {24, 36}, 8, ink(rgb(0xc98a5a), 4));
  p.circle({70, 96}, 3, flat(kOutline));
}

void close_mark(Painter& p) {
  p.circle({64, 64}, 54, ink(vertical(10, rgb(0xffa8b8), 118, rgb(0xf2607e)), 6));
  p.line({42, 42}, {86, 86}, 16, flat(kWhite));
  p.line({86, 42}, {42, 86}, 16, flat(kWhite));
}

void check(Painter& p) {
  p.circle({64, 64}, 54, ink(vertical(10, rgb(0xa6ecc4), 118, rgb(0x3fbf7a)), 6));
  // Both strokes share the point (56, 86), which closes the bend.
  p.line({36, 66}, {56, 86}, 16, flat(kWhite));
  p.line({56, 86}, {94, 44}, 16, flat(kWhite));
}

void star(Painter& p) {
  p.polygon(star_points({64, 68}, 54, 24, 5), ink(vertical(14, rgb(0xfff09a), 118, rgb(0xf5b025)), 6), 6);
  p.ellipse({52, 50}, {7, 12}, flat(kShine));
}

void book(Painter& p) {
  // The pages go under the cover and reach x 108 against its 100, leaving a strip showing on the
  // right.
  p.rect({30, 16}, {78, 98}, 10, ink(rgb(0xfffaf0)));
  p.rect({20, 12}, {80, 100}, 12, ink(vertical(12, rgb(0xa6d0ff), 112, rgb(0x5c9ae8))));
  p.rect({20, 12}, {18, 100}, 8, ink(rgb(0x4a7cc8)));
  p.rect({48, 34}, {40, 32}, 8, ink(kWhite, 4));
  p.polygon(star_points({68, 51}, 11, 5, 5), flat(rgb(0xffc83a)));
  const Vec2 ribbon[] = {{76, 108}, {88, 108}, {88, 124}, {82, 118}, {76, 124}};
  p.polygon(ribbon, ink(rgb(0xff6f9c), 3), 1);
}

void gift(Painter& p) {
  const Color ribbon = rgb(0xffd84a);
  // Each loop of the bow is turned from a fresh transform; without the save and restore the second
  // would add to the first's turn. The lid and knot, painted later, cover where the loops meet.
  for (float side : {-1.0f, 1.0f}) {
    p.save();
    p.translate({64, 36});
    p.rotate(side * 30);
    p.ellipse({side * 16, -6}, {18, 12}, ink(ribbon, 4));
    p.restore();
  }
  p.rect({22, 56}, {84, 58}, 8, ink(vertical(56, rgb(0xffb8cc), 114, rgb(0xff6f9c))));
  p.rect({16, 38}, {96, 24}, 8, ink(rgb(0xffa8c4)));
  p.rect({55, 38}, {18, 76}, 2, ink(ribbon, 4));
  p.circle({64, 36}, 9, ink(ribbon, 4));
}

void ad(Painter& p) {
  // Aerials and feet are painted before the body so that it covers their inner ends; the feet
  // start at y 104 and the body ends at 110.
  p.line({64, 28}, {44, 8}, 5, flat(kOutline));
  p.line({64, 28}, {84, 8}, 5, flat(kOutline));
  p.rect({34, 104}, {14, 14}, 5, ink(rgb(0x5c9ae8), 4));
  p.rect({80, 104}, {14, 14}, 5, ink(rgb(0x5c9ae8), 4));
  p.rect({12, 26}, {104, 84}, 18, ink(vertical(26, rgb(0xb8dcff), 110, rgb(0x6fb0f0))));
  p.rect({22, 36}, {84, 64}, 10, ink(rgb(0x3a3e50), 4));
  const Vec2 play[] = {{54, 52}, {80, 68}, {54, 84}};
  p.polygon(play, flat(kWhite), 4);
}

void logo(Painter& p) {
  // "ぷるもち" on a soft pink mochi blob.
  auto blob = [&](const Ink& i) {
    p.ellipse({256, 140}, {226, 92}, i);
    p.circle({150, 98}, 58, i);
    p.circle({262, 86}, 62, i);
    p.circle({372, 94}, 56, i);
  };
  // All four shapes are laid down as a silhouette before any is filled, so the fills hide the
  // inner edges and the blob reads as one. The shared gradient uses canvas heights, so its colour
  // matches where shapes overlap.
  blob(silhouette(6));
  blob(flat(vertical(8, rgb(0xffe4ee), 232, rgb(0xffa8c8))));
  p.ellipse({120, 84}, {28, 16}, flat(rgb(0xffffff, 0.6f)));
  p.ellipse({256, 212}, {150, 12}, flat(rgb(0xff6f9c, 0.25f)));
  p.text("ぷるもち", {256, 140}, 104, {kWhite, rgb(0xe0507e), 9});
  sparkle(p, {440, 44}, 22, rgb(0xfff6b0));
  sparkle(p, {476, 92}, 12, kWhite);
  sparkle(p, {40, 196}, 14, rgb(0xfff6b0));
}

// A capsule that missed, smiling anyway, for the miss card: a little sweat
// drop and a wink, so a miss reads as "next time", not as a scolding.
void miss_capsule(Painter& p) {
  const Vec2 c{80, 86};
  const float r = 62;
  // Until the restore, the origin is the capsule's centre and everything leans together by 12
  // degrees anticlockwise.
  p.save();
  p.translate(c);
  p.rotate(-12);
  p.circle({0, 0}, r, flat(rgb(0xffffff)));
  p.pie({0, 0}, r, 180, 360, flat(vertical(-r, rgb(0xbcd8ff), 0, rgb(0x5f9ae8))));
  p.line({-r, 0}, {r, 0}, 4, flat(rgb(0x4a3450, 0.5f)));
  p.circle({0, 0}, r, {{}, kOutline, 5});
  p.ellipse({-r * 0.45f, -r * 0.5f}, {r * 0.16f, r * 0.24f}, flat(kShine));
  // The face on the white half: one eye open, one winking, a small smile.
  p.circle({-20, 22}, 6, flat(kOutline));
  // Passing through 270, the top, makes this arc an arched, closed eye; the mouth passes through
  // 90, the bottom, and so curves into a smile.
  p.arc({20, 24}, 8, 200, 340, 4, flat(kOutline));
  p.arc({0, 30}, 14, 25, 155, 4, flat(kOutline));
  p.ellipse({-36, 38}, {9, 5}, flat(rgb(0xff7fa8, 0.5f)));
  p.ellipse({36, 38}, {9, 5}, flat(rgb(0xff7fa8, 0.5f)));
  p.restore();
  // Drawn after the restore, in canvas coordinates, so the drop hangs upright beside the tilted
  // capsule.
  const Vec2 drop[] = {{138, 30}, {130, 48}, {138, 56}, {146, 48}};
  p.polygon(drop, ink(rgb(0x9ed4ff), 3), 4);
}

// Each row gives a name, a width, a height and the function that paints it. The sizes must agree
// with the coordinates used there. The arrows share one shape through small lambdas that fix the
// angle.
const Recipe kUi[] = {
    {"icon_0", 64, 64, small_icon},
    {"icon_1", 256, 256, large_icon},
    {"coin", kIcon, kIcon, coin},
    {"arrow_right", kIcon, kIcon, [](Painter& p) { arrow(p, 0); }},
    {"arrow_down", kIcon, kIcon, [](Painter& p) { arrow(p, 90); }},
    {"arrow_left", kIcon, kIcon, [](Painter& p) { arrow(p, 180); }},
    {"arrow_up", kIcon, kIcon, [](Painter& p) { arrow(p, 270); }},
    {"home", kIcon, kIcon, home},
    {"close", kIcon, kIcon, close_mark},
    {"check", kIcon, kIcon, check},
    {"star", kIcon, kIcon, star},
    {"book", kIcon, kIcon, book},
    {"gift", kIcon, kIcon, gift},
    {"ad", kIcon, kIcon, ad},
    {"logo", 512, 256, logo},
    {"miss_capsule", 160, 160, miss_capsule},
};

}  // namespace

// The span only views the table, which lives as long as the program, so callers own nothing.
std::span<const Recipe> ui_recipes() { return kUi; }

}  // namespace pm::pictures
