// Pictures the 3D machines wear: each marquee's sign (the machine's title in
// the house lettering, on its own colours, so a glance tells the machines
// apart), the printed board behind each pile, the plate on it with the
// machine's full title, the faint streaks that make
// glass read as glass, and the legend of prize ranks on the see-through
// machine.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "content/picture_recipes.h"
#include "data/catalogue.h"

namespace pm::pictures {

namespace {

constexpr int kSignWidth = 512, kSignHeight = 96;

struct Sign {
  const char* title;
  Color top, bottom, letters;
};

void paint_sign(Painter& p, const Sign& s) {
  p.clear(s.bottom);
  p.rect({0, 0}, {kSignWidth, kSignHeight}, 0, flat(vertical(0, lighter(s.top, 0.25f), kSignHeight, s.bottom)));
  // A bright inner frame, as a lit sign box has.
  p.rect({10, 10}, {kSignWidth - 20, kSignHeight - 20}, 18, {{}, rgb(0xffffff, 0.85f), 4});
  p.text(s.title, {kSignWidth / 2.0f, kSignHeight / 2.0f + 2}, 50, {s.letters, kOutline, 6});
  sparkle(p, {42, 30}, 10, rgb(0xffffff));
  sparkle(p, {kSignWidth - 44, 64}, 9, rgb(0xfff6b0));
}

// Each machine's marquee, in the words and colours of its row in the machines file.
template <int Stage>
void marquee(Painter& p) {
  const data::Machine* m = data::machine(Stage);
  if (!m) return;
  const data::Sign& s = m->sign;
  paint_sign(p, {s.text.c_str(), rgb(s.top), rgb(s.bottom), rgb(s.letters)});
}

// The plate on a machine's back wall that names it: the machine's full title
// over a line on what it plays like, on a card in its colours.
constexpr int kPlateWidth = 640, kPlateHeight = 200;  // as the plate, 4.2 x 1.3

struct Plate {
  const char* title;
  const char* caption;
  Color light, deep;
};

void paint_plate(Painter& p, const Plate& t) {
  // The plate is a square-cornered board: its corners take the deep colour,
  // so no white shows round the rounded card up close.
  p.rect({0, 0}, {kPlateWidth, kPlateHeight}, 0, flat(t.deep));
  p.rect({4, 4}, {kPlateWidth - 8, kPlateHeight - 8}, 28,
         {vertical(0, t.light, kPlateHeight, t.deep), rgb(0xffffff), 6});
  p.text(t.title, {kPlateWidth / 2.0f, 72}, 48, {kWhite, kOutline, 7});
  // The caption says how the machine plays: as large as its line allows,
  // white on a dark band, so it reads through the glass.
  p.rect({22, 116}, {kPlateWidth - 44, 60}, 30, ink(rgb(0x3a2a48, 0.55f), 0));
  p.text(t.caption, {kPlateWidth / 2.0f, 147}, 35, {kWhite, kOutline, 5});
  sparkle(p, {36, 34}, 10, rgb(0xfff6b0));
}

template <int Stage>
void plate(Painter& p) {
  const data::Machine* m = data::machine(Stage);
  if (!m) return;
  const data::Plate& t = m->plate;
  paint_plate(p, {t.title.c_str(), t.caption.c_str(), rgb(t.light), rgb(t.deep)});
}

// The board on a machine's back wall: rows of the machine's own motif in its
// colours, over a glow that fades out towards the floor, all of it partly
// clear so the glass still shows what lies behind it from a turned view.
constexpr int kBoardWidth = 256, kBoardHeight = 460;  // as the back pane's 5 x 9 face

struct Board {
  Color light, deep;
  void (*motif)(Painter&, Vec2 at, float size, Color fill);
};

void paint_board(Painter& p, const Board& b) {
  p.clear(rgb(0xffffff, 0));
  // Laid out on the pane's upper 8.2 of its 9 units, from half a unit under its top.
  constexpr float kTop = 26;
  const float w = kBoardWidth, h = kBoardHeight - 2 * kTop;
  p.translate({0, kTop});
  p.rect({0, -kTop}, {w, h + kTop}, 0, flat(vertical(-kTop, lighter(b.light, 0.1f), h * 0.85f, rgb(0xffffff, 0))));
  // A lit patch behind where the title reads, in the upper third.
  p.ellipse({w / 2, h * 0.3f}, {w * 0.46f, h * 0.12f}, flat(rgb(0xffffff, 0.45f)));
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 6; ++col) {
      const float x = 22 + 44.0f * static_cast<float>(col) + (row % 2 ? 22 : 0), y = 22 + 40.0f * static_cast<float>(row);
      if (x > w - 12) continue;
      Color fill = (row + col) % 2 ? b.deep : b.light;
      fill.a = 0.8f - 0.09f * static_cast<float>(row);
      b.motif(p, {x, y}, 11, fill);
    }
  sparkle(p, {40, 92}, 12, rgb(0xffffff, 0.95f));
  sparkle(p, {214, 70}, 10, rgb(0xfff6b0, 0.95f));
  sparkle(p, {196, 176}, 8, rgb(0xffffff, 0.85f));
}

void capsule_motif(Painter& p, Vec2 at, float r, Color fill) {
  p.circle(at, r, {rgb(0xffffff, fill.a), rgb(0x4a3450, fill.a * 0.5f), 2});
  p.pie(at, r, 180, 360, flat(fill));
}
void star_motif(Painter& p, Vec2 at, float r, Color fill) {
  p.polygon(star_points(at, r * 1.2f, r * 0.5f, 5), {fill, rgb(0xffffff, fill.a), 2}, 1);
}
void diamond_motif(Painter& p, Vec2 at, float r, Color fill) {
  const Vec2 points[] = {{at.x, at.y - r * 1.2f}, {at.x + r, at.y}, {at.x, at.y + r * 1.2f}, {at.x - r, at.y}};
  p.polygon(points, {fill, rgb(0xffffff, fill.a), 2}, 1);
}
void heart_motif(Painter& p, Vec2 at, float r, Color fill) {
  const auto points = heart_points(at, r * 2);
  p.polygon(points, {fill, rgb(0xffffff, fill.a), 2});
}
void bolt_motif(Painter& p, Vec2 at, float r, Color fill) {
  const Vec2 points[] = {{at.x + r * 0.3f, at.y - r * 1.2f}, {at.x - r * 0.7f, at.y + r * 0.15f},
                         {at.x - r * 0.05f, at.y + r * 0.15f}, {at.x - r * 0.3f, at.y + r * 1.2f},
                         {at.x + r * 0.7f, at.y - r * 0.15f}, {at.x + r * 0.05f, at.y - r * 0.15f}};
  p.polygon(points, {fill, rgb(0xffffff, fill.a), 2});
}

using Motif = void (*)(Painter&, Vec2 at, float size, Color fill);
// The motifs a machine's board may name (its `board` line).
struct NamedMotif {
  std::string_view name;
  Motif motif;
};
constexpr NamedMotif kMotifs[] = {
    {"capsule", capsule_motif}, {"star", star_motif}, {"diamond", diamond_motif},
    {"heart", heart_motif},     {"bolt", bolt_motif},
};

Motif motif_named(std::string_view name) {
  for (const NamedMotif& m : kMotifs)
    if (m.name == name) return m.motif;
  return nullptr;
}

template <int Stage>
void board(Painter& p) {
  const data::Machine* m = data::machine(Stage);
  const Motif motif = m ? motif_named(m->board.motif) : nullptr;
  if (!motif) return;  // board_motif_known() names the fault
  paint_board(p, {rgb(m->board.light), rgb(m->board.deep), motif});
}

// Two soft diagonal bands of light on a clear pane; the rest stays clear.
void glass_sheen(Painter& p) {
  p.clear(rgb(0xffffff, 0));
  p.save();
  p.translate({128, 128});
  p.rotate(-28);
  // Faint: the streaks say "glass" without washing out the pile behind it.
  p.rect({-70, -200}, {26, 400}, 0, flat(rgb(0xffffff, 0.13f)));
  p.rect({-30, -200}, {9, 400}, 0, flat(rgb(0xffffff, 0.09f)));
  p.rect({60, -200}, {14, 400}, 0, flat(rgb(0xffffff, 0.06f)));
  p.restore();
}

// The six ranks, lowest to highest, as the prizes' badges show them.
void rank_legend(Painter& p) {
  p.clear(rgb(0xffffff, 0));
  p.rect({0, 0}, {512, 128}, 24, ink(rgb(0xfffaf2)));
  p.text("ランク", {60, 64}, 30, flat(kOutline));
  const char ranks[] = {'E', 'D', 'C', 'B', 'A', 'S'};
  for (int i = 0; i < 6; ++i) {
    p.save();
    p.translate({118 + 64.f * static_cast<float>(i), 22});
    p.scale(0.9f);
    rank_badge(p, ranks[i]);
    p.restore();
    if (i < 5) p.text("<", {178 + 64.f * static_cast<float>(i), 64}, 22, flat(rgb(0x4a3450, 0.6f)));
  }
}

// A prize's rank on its own, for a sticker on the lid of the prize's box.
template <char Rank>
void rank_sticker(Painter& p) {
  p.clear(rgb(0xffffff, 0));
  rank_tile(p, Rank, 96);
}

const Recipe kShared[] = {
    {"rank_e", 96, 96, rank_sticker<'E'>}, {"rank_d", 96, 96, rank_sticker<'D'>},
    {"rank_c", 96, 96, rank_sticker<'C'>}, {"rank_b", 96, 96, rank_sticker<'B'>},
    {"rank_a", 96, 96, rank_sticker<'A'>}, {"rank_s", 96, 96, rank_sticker<'S'>},
    {"glass_sheen", 256, 256, glass_sheen}, {"rank_legend", 512, 128, rank_legend},
};

// Each machine's marquee, board and plate: "marqueeN", "boardN", "plateN".
using PaintFn = void (*)(Painter&);
struct MachinePainters {
  PaintFn marquee, board, plate;
};
template <std::size_t... I>
constexpr std::array<MachinePainters, sizeof...(I)> machine_painters(std::index_sequence<I...>) {
  return {{{marquee<I + 1>, board<I + 1>, plate<I + 1>}...}};
}
constexpr auto kMachinePainters = machine_painters(std::make_index_sequence<data::kMostMachines>());

struct CabinetRecipes {
  std::vector<std::string> names;  // filled before any recipe points into it
  std::vector<Recipe> recipes;
};

const CabinetRecipes& cabinet() {
  static const CabinetRecipes kCabinet = [] {
    CabinetRecipes c;
    const auto& machines = data::machines();
    c.names.reserve(3 * machines.size());
    for (const data::Machine& m : machines)
      for (const char* kind : {"marquee", "board", "plate"}) c.names.push_back(kind + std::to_string(m.stage));
    c.recipes.assign(std::begin(kShared), std::end(kShared));
    for (std::size_t i = 0; i < machines.size(); ++i) {
      const MachinePainters& paint = kMachinePainters[i];
      c.recipes.push_back({c.names[3 * i], kSignWidth, kSignHeight, paint.marquee});
      c.recipes.push_back({c.names[3 * i + 1], kBoardWidth, kBoardHeight, paint.board});
      c.recipes.push_back({c.names[3 * i + 2], kPlateWidth, kPlateHeight, paint.plate});
    }
    return c;
  }();
  return kCabinet;
}

}  // namespace

std::span<const Recipe> cabinet_recipes() { return cabinet().recipes; }

std::string board_motif_fault(const std::vector<data::Machine>& machines) {
  for (const data::Machine& m : machines) {
    if (motif_named(m.board.motif)) continue;
    std::string known;
    for (const NamedMotif& k : kMotifs) known += (known.empty() ? "" : ", ") + std::string(k.name);
    return "machine " + std::to_string(m.stage) + "'s board names the motif '" + m.board.motif +
           "'; the boards know " + known;
  }
  return "";
}

}  // namespace pm::pictures
