// The recipes of the picture library: one painting function per resource
// name, and the few shared pieces of the style (colours, the outline, the
// prize card). The game registers the tables with its picture libraries
// (content/register.h).
//
// The style: flat soft shapes with a dark plum outline, one white highlight,
// on pastel rounded cards, like the prize cards of a cute arcade game.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/machine_table.h"
#include "render/picture_library.h"
#include "render/picture_painter.h"

namespace pm::pictures {

using Recipe = PictureRecipe;

std::span<const Recipe> prize_recipes();    // the 30 prizes and "hatena2"
std::span<const Recipe> machine_recipes();  // "stage1" .. "stage5"
// What the 3D cabinets and prizes wear: for each machine its marquee, back
// board and plate ("marquee1", "board1", "plate1" ...), painted from its row
// in the machines file; "glass_sheen", "rank_legend", and the rank stickers
// "rank_e" .. "rank_s".
std::span<const Recipe> cabinet_recipes();
// Empty when every one of `machines` has a board motif the boards know; else which does not.
std::string board_motif_fault(const std::vector<data::Machine>& machines);
std::span<const Recipe> ui_recipes();       // icons, buttons, coin, logo

// ---- The shared style ----

inline constexpr Color kOutline = rgb(0x4a3450);  // every outline
inline constexpr Color kShine = rgb(0xffffff, 0.55f);
inline constexpr Color kWhite = rgb(0xffffff);
inline constexpr float kLine = 5;  // outline width on a 256 px card

// Filled with `fill`, outlined in the house outline.
inline Ink ink(Paint fill, float line = kLine) { return {fill, kOutline, line}; }
inline Ink flat(Paint fill) { return {fill}; }
// Only an outline twice as wide: painted under the fills of a group of shapes,
// it outlines the group as one silhouette with no seams inside.
inline Ink silhouette(float line = kLine) { return {{}, kOutline, 2 * line}; }

// A vertical gradient from `top` at y0 to `bottom` at y1.
inline Paint vertical(float y0, Color top, float y1, Color bottom) {
  return Paint::linear({0, y0}, top, {0, y1}, bottom);
}

// `c` moved towards white by `t` (0..1), or towards black by -t.
Color lighter(Color c, float t);
// Hue 0..360, saturation and value 0..1.
Color hsv(float hue, float saturation, float value);

std::vector<Vec2> star_points(Vec2 centre, float outer, float inner, int tips, float rotate_degrees = 0);
std::vector<Vec2> heart_points(Vec2 centre, float size);  // `size`: the heart's width
// The upper half of an ellipse, as a polygon closed along its flat bottom.
std::vector<Vec2> dome_points(Vec2 centre, Vec2 radii);
// A four-pointed twinkle.
void sparkle(Painter& p, Vec2 centre, float size, Color colour);

// A pastel card filling a square picture of `size`, with a soft pattern.
void card(Painter& p, float size, Color base, Color edge);
// The rank letter ('E' .. 'S') in a round badge at a 256 px card's top left.
void rank_badge(Painter& p, char rank);
// The rank letter filling a square tile of `size`, for a sticker read small.
void rank_tile(Painter& p, char rank, float size);

// Motifs that the machine pictures show inside their cabinets; each is
// painted for a 256 px card, centred near (135, 145).
void paint_handheld_console(Painter& p, int colour);  // colour 1..3
void paint_home_console(Painter& p, int colour);      // colour 1..3
void paint_kitchen_motif(Painter& p, int which);      // 0 grill, 1 sandwich maker, 2 ration can
void paint_gaming_motif(Painter& p, int which);       // 0 mouse, 1 keyboard, 2 hard disk

}  // namespace pm::pictures
