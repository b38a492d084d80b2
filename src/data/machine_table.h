// One prize machine as the machines file describes it, and the reader of that
// file. The rows are content: adding a machine is a row here, its scene, its
// pictures and its texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm {
class Random;
struct DataFile;
}

namespace pm::data {

// Ranks 1..6 in this order; a prize body carries the rank's letter as its tag.
enum class Rank { E = 1, D, C, B, A, S };

// A colour as 0xRRGGBB; the pictures turn it into paint.
using Hex = std::uint32_t;

struct Prize {
  int slot = 0;                  // 1..: the index into the tally
  int stage = 0;
  Rank rank = Rank::E;           // every variant is rank S
  int variant = 0;               // 1..6 on a machine of variants; 0 elsewhere
  std::string name;              // "E賞 スライム"
  std::string picture;           // resource name, "e1"
  std::string market_text;       // "景品相場 1コイン"
  int sale_price = 0;            // coins the book pays for one copy
};

// The most capsules a machine deals onto (the claw holds one slot per capsule).
inline constexpr int kMostCapsules = 99;

// Capsules dealt at the start of a visit: all blank, then ranks in order.
struct Stocking {
  struct Deal {
    std::string rank;
    int count = 0;
  };
  int capsules = 0;              // "ball1" .. "ballN"
  int draw_last = 0;             // deals draw from 1..draw_last
  bool first_is_s = false;
  std::vector<Deal> deals;
};

// The rig value drawn when the claw starts to move: the first roll whose
// drop limit still holds is drawn; a forgiving machine starts its drop count
// again on a late roll of `forgive`. A fixed rig draws nothing.
struct Rig {
  struct Roll {
    int low = 0, high = 0;
    std::optional<int> up_to;    // only while at most this many drops were made
  };
  std::vector<Roll> rolls;
  std::optional<int> forgive;
  std::optional<int> fixed;

  // Draws (or not) the value for a play after `drops` drops; may set `drops` back to 0.
  int draw(Random& random, int& drops) const;
  // The value a fair play is made with (the lowest of the first roll), or
  // nullopt when nothing is drawn.
  std::optional<int> fair_value() const;
};

struct Sign {
  std::string text;
  Hex top = 0, bottom = 0, letters = 0;
};
struct Plate {
  std::string title, caption;
  Hex light = 0, deep = 0;
};
// The printed board behind the pile: rows of a motif the pictures know by name.
struct Board {
  Hex light = 0, deep = 0;
  std::string motif;
};

// As many machines as the tally has slots for their prizes (6 each, slots 1..199).
inline constexpr int kMostMachines = 33;

struct Machine {
  int stage = 0;                 // 1..
  std::string scene;             // "stage1_n" ...
  std::string picture;           // lobby picture resource, "stage1" ...
  std::string title;             // "ステージ1 ノーマル台" ...
  std::string cost_text;         // "消費コイン 1"
  int coins_per_play = 1;
  std::string market_label;      // "商品相場 3コイン"
  std::string book_title;        // "ステージ1"
  Sign sign;
  Plate plate;
  Board board;
  Hex card_base = 0, card_edge = 0;
  std::optional<Stocking> stocking;  // none: the scene's prize bodies carry their ranks
  Rig rig;
  bool variants = false;         // six variants of the S prize instead of six ranks
  std::vector<Prize> prizes;     // six, by rank or by variant
};

struct MachineTable {
  std::vector<Machine> machines;
  std::string error;             // "FILE:LINE: ..." of the first fault; empty when read
};

// Reads a machines file; any fault leaves `error` set and the machines empty.
MachineTable read_machine_table(const DataFile& file);
MachineTable read_machine_table(std::string_view text, std::string name);

}  // namespace pm::data
