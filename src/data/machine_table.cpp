/*
 * Turns a parsed data file into checked machine records, and draws a play's rig value from the
 * rolls they hold. Reader::read() takes the machine rows in order, read_machine() sorts each row's
 * lines by key, and the blocks for capsules, rig and prizes have their own readers. The first
 * failed check throws a Fault, which read_machine_table() turns into the error text, so a caller
 * gets either the whole table or an error and no machines. Rig::draw() leans on the order of rolls
 * that read_rig() enforces.
 */
#include "data/machine_table.h"

#include <charconv>
#include <set>

#include "data/tally.h"
#include "engine/datafile.h"
#include "engine/random.h"

namespace pm::data {

// Rolls are tried in file order, and the first whose limit still holds is drawn. With 'roll 1 5
// up_to 10' before 'roll 1 3', a count of 10 drops still uses the first and 11 falls through to
// the second. A fixed rig returns before touching `random`, so it uses up no random number.
int Rig::draw(Random& random, int& drops) const {
  if (fixed) return *fixed;
  for (const Roll& r : rolls) {
    if (r.up_to && drops > *r.up_to) continue;
    const int value = random.range(r.low, r.high);
    // Forgiveness only comes late in a run, on a roll without a drop limit.
    if (!r.up_to && forgive && value == *forgive) drops = 0;
    // The value is returned as drawn even when it has just reset the count; the reset shows in the
    // next draw, where the limited rolls hold again.
    return value;
  }
  return 0;  // unreachable for a table that was read: its last roll has no limit
}

// The check for no rolls also covers a default-constructed Rig, on which front() would be
// undefined.
std::optional<int> Rig::fair_value() const {
  if (fixed || rolls.empty()) return std::nullopt;
  return rolls.front().low;
}

namespace {

// Has to stay equal to kPrizesPerStage in the catalogue, which divides slots by that number to
// find the machine.
constexpr int kPrizeCount = 6;
constexpr std::string_view kRankLetters = "EDCBAS";

// A fault in the file: the reader stops at the first one.
struct Fault {
  // Complete text, place included; it becomes MachineTable::error unchanged.
  std::string message;
};

// Good for one read() only, since that moves the machines out. It keeps a reference to the file,
// which must outlive it.
class Reader {
 public:
  explicit Reader(const DataFile& file) : file_(file) {}

  std::vector<Machine> read() {
    // Runs across all machines, so machine 2 starts at slot 7. Slots index the tally, so inserting
    // or moving a machine row renumbers the prizes that follow.
    int next_slot = 1;
    std::set<std::string> scenes;
    for (const DataNode& row : file_.roots) {
      if (row.key() != "machine") fail(row, "expected 'machine N', not '" + row.key() + "'");
      // Checked before tokens[1] is touched: token 0 is the key and the values start at 1.
      args(row, 1);
      Machine m;
      m.stage = number(row, row.tokens[1]);
      const int expected = static_cast<int>(machines_.size()) + 1;
      if (m.stage != expected)
        fail(row, "machine " + row.tokens[1] + " out of order: machines count up from 1, this one should be " +
                      std::to_string(expected));
      read_machine(row, m);
      // Scene names must be unique because machine_for_scene() returns the first match, and a
      // second machine with that name could not be found by it.
      if (!scenes.insert(m.scene).second) fail(row, "machine " + row.tokens[1] + ": scene '" + m.scene + "' is another machine's");
      for (Prize& p : m.prizes) p.slot = next_slot++;
      machines_.push_back(std::move(m));
    }
    if (machines_.empty()) fail_file("no machine rows");
    // 33 machines use slots 1 to 198, while a 34th would need slots up to 204, past the last one,
    // 199.
    static_assert(kMostMachines * 6 < kTallySize, "every machine's prizes have tally slots");
    if (static_cast<int>(machines_.size()) > kMostMachines)
      fail_file(std::to_string(machines_.size()) + " machines: at most " + std::to_string(kMostMachines) +
                " (the tally holds slots 1 to " + std::to_string(kTallySize - 1) + ")");
    return std::move(machines_);
  }

 private:
  [[noreturn]] void fail(const DataNode& node, const std::string& message) const {
    throw Fault{file_.where(node) + ": " + message};
  }
  [[noreturn]] void fail_file(const std::string& message) const { throw Fault{file_.name + ": " + message}; }

  void args(const DataNode& node, std::size_t count) const {
    if (node.arg_count() != count)
      fail(node, "'" + node.key() + "' takes " + std::to_string(count) + " value" + (count == 1 ? "" : "s") + ", not " +
                     std::to_string(node.arg_count()));
  }
  // The fault is placed at the first line underneath, not at the line that may not have any.
  void no_children(const DataNode& node) const {
    if (!node.children.empty()) fail(node.children.front(), "'" + node.key() + "' has no lines under it");
  }

  // The whole text must be consumed, so '12a' is refused, as is a number too large for int. '-1'
  // parses and then fails against `lowest`.
  int number(const DataNode& node, const std::string& text, int lowest = 0) const {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) fail(node, "'" + text + "' is not a whole number");
    if (value < lowest) fail(node, "'" + text + "' is below " + std::to_string(lowest));
    return value;
  }

  // The length test is needed because the parse alone would take 'fff'. A '0x' or '#' in front is
  // refused too; 'ff8fb8' gives 0xFF8FB8.
  Hex colour(const DataNode& node, const std::string& text) const {
    Hex value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != 6 || ec != std::errc{} || end != text.data() + text.size())
      fail(node, "'" + text + "' is not a colour (six hex digits, as ff8fb8)");
    return value;
  }

  void read_machine(const DataNode& row, Machine& m) const {
    // Serves twice: it refuses a repeated key, and after the loop it shows which required keys
    // never came.
    std::set<std::string> seen;
    for (const DataNode& n : row.children) {
      const std::string& key = n.key();
      if (!seen.insert(key).second) fail(n, "'" + key + "' given twice");
      const auto& t = n.tokens;
      if (key == "scene" || key == "picture" || key == "title" || key == "book_title" || key == "cost_text" ||
          key == "market_text") {
        args(n, 1);
        no_children(n);
        // The last branch stands for market_text, so a key added to the condition above needs its
        // own branch here or it would overwrite market_label.
        std::string& field = key == "scene"        ? m.scene
                             : key == "picture"    ? m.picture
                             : key == "title"      ? m.title
                             : key == "book_title" ? m.book_title
                             : key == "cost_text"  ? m.cost_text
                                                   : m.market_label;
        field = t[1];
      } else if (key == "coins_per_play") {
        args(n, 1);
        no_children(n);
        m.coins_per_play = number(n, t[1], 1);
      } else if (key == "sign") {
        args(n, 4);
        no_children(n);
        m.sign = {t[1], colour(n, t[2]), colour(n, t[3]), colour(n, t[4])};
      } else if (key == "plate") {
        args(n, 4);
        no_children(n);
        m.plate = {t[1], t[2], colour(n, t[3]), colour(n, t[4])};
      } else if (key == "board") {
        args(n, 3);
        no_children(n);
        m.board = {colour(n, t[1]), colour(n, t[2]), t[3]};
      } else if (key == "card") {
        args(n, 2);
        no_children(n);
        m.card_base = colour(n, t[1]);
        m.card_edge = colour(n, t[2]);
      } else if (key == "capsules") {
        m.stocking = read_stocking(n);
      } else if (key == "rig") {
        args(n, 0);
        m.rig = read_rig(n);
      } else if (key == "prizes") {
        // Relies on m.stage, which read() sets before it calls read_machine(); each prize copies
        // it.
        read_prizes(n, m);
      } else {
        fail(n, "unknown line '" + key + "' in machine " + row.tokens[1]);
      }
    }
    // 'capsules' is left out because it is optional: without it m.stocking stays empty.
    for (const char* needed : {"scene", "picture", "title", "book_title", "coins_per_play", "cost_text", "market_text",
                               "sign", "plate", "board", "card", "rig", "prizes"})
      if (!seen.count(needed)) fail(row, "machine " + row.tokens[1] + " has no '" + needed + "' line");
  }

  Stocking read_stocking(const DataNode& n) const {
    const auto& t = n.tokens;
    const bool first = n.arg_count() == 5;
    // The count is tested first, so t[2], t[4] and t[5] are read only when they exist.
    if (!(n.arg_count() == 3 || first) || t[2] != "draw" || (first && (t[4] != "first" || t[5] != "S")))
      fail(n, "expected 'capsules COUNT draw LAST' or 'capsules COUNT draw LAST first S'");
    Stocking s;
    s.capsules = number(n, t[1], 1);
    if (s.capsules > kMostCapsules) fail(n, "at most " + std::to_string(kMostCapsules) + " capsules");
    s.draw_last = number(n, t[3], 1);
    s.first_is_s = first;
    if (s.draw_last > s.capsules) fail(n, "deals draw from ball1 to ball" + t[3] + ", past the last capsule ball" + t[1]);
    // The guaranteed S takes a capsule of its own. With 'draw 20 first S', deals adding up to 19
    // fit exactly and 20 are refused.
    int dealt = first ? 1 : 0;
    for (const DataNode& d : n.children) {
      if (d.key() != "deal") fail(d, "expected 'deal RANK COUNT', not '" + d.key() + "'");
      args(d, 2);
      no_children(d);
      // The length test matters because find() looks for substrings: 'ED' or an empty text would
      // otherwise pass as a rank.
      if (d.tokens[1].size() != 1 || kRankLetters.find(d.tokens[1]) == std::string_view::npos)
        fail(d, "'" + d.tokens[1] + "' is not a rank (E, D, C, B, A or S)");
      s.deals.push_back({d.tokens[1], number(d, d.tokens[2])});
      dealt += s.deals.back().count;
    }
    // Dealing more ranks than there are capsules in reach could never finish.
    if (dealt > s.draw_last)
      fail(n, "deals " + std::to_string(dealt) + " ranks onto " + std::to_string(s.draw_last) + " capsules");
    return s;
  }

  Rig read_rig(const DataNode& n) const {
    Rig rig;
    // Kept only so that the check on the last roll can name that roll's line.
    const DataNode* last_roll = nullptr;
    for (const DataNode& r : n.children) {
      no_children(r);
      if (r.key() == "roll") {
        const bool limited = r.arg_count() == 4;
        if (!(r.arg_count() == 2 || limited) || (limited && r.tokens[3] != "up_to"))
          fail(r, "expected 'roll LOW HIGH' or 'roll LOW HIGH up_to DROPS'");
        // A roll without a limit always holds, so draw() would never get past it.
        if (!rig.rolls.empty() && !rig.rolls.back().up_to) fail(r, "this roll follows one without a drop limit: it is never drawn");
        Rig::Roll roll{number(r, r.tokens[1]), number(r, r.tokens[2]), std::nullopt};
        if (roll.high < roll.low) fail(r, "the roll's high end is below its low end");
        // A limit of 0 is allowed: the roll then holds only while no drop is counted.
        if (limited) roll.up_to = number(r, r.tokens[4]);
        rig.rolls.push_back(roll);
        last_roll = &r;
      } else if (r.key() == "forgive" || r.key() == "fixed") {
        args(r, 1);
        (r.key() == "forgive" ? rig.forgive : rig.fixed) = number(r, r.tokens[1]);
      } else {
        fail(r, "expected 'roll', 'forgive' or 'fixed', not '" + r.key() + "'");
      }
    }
    if (rig.fixed && (!rig.rolls.empty() || rig.forgive)) fail(n, "a fixed rig draws nothing: no rolls and no forgiveness");
    // Must come before the next check, which calls back() on the rolls and follows last_roll; both
    // need at least one roll.
    if (!rig.fixed && rig.rolls.empty()) fail(n, "the rig has neither a roll nor a fixed value");
    if (!rig.fixed && rig.rolls.back().up_to) fail(*last_roll, "the last roll has a drop limit: later plays would draw nothing");
    return rig;
  }

  void read_prizes(const DataNode& n, Machine& m) const {
    args(n, 1);
    if (n.tokens[1] != "ranks" && n.tokens[1] != "variants") fail(n, "expected 'prizes ranks' or 'prizes variants'");
    m.variants = n.tokens[1] == "variants";
    for (const DataNode& p : n.children) {
      if (p.key() != "prize") fail(p, "expected 'prize NAME PICTURE MARKET_TEXT SALE_PRICE', not '" + p.key() + "'");
      args(p, 4);
      no_children(p);
      const int position = static_cast<int>(m.prizes.size()) + 1;
      Prize prize;
      prize.stage = m.stage;
      // A seventh row would get a number past S here, but the count check after the loop throws
      // before the prize leaves the reader.
      prize.rank = m.variants ? Rank::S : static_cast<Rank>(position);
      prize.variant = m.variants ? position : 0;
      prize.name = p.tokens[1];
      prize.picture = p.tokens[2];
      prize.market_text = p.tokens[3];
      prize.sale_price = number(p, p.tokens[4]);
      m.prizes.push_back(std::move(prize));
    }
    if (m.prizes.size() != kPrizeCount)
      fail(n, "a machine has " + std::to_string(kPrizeCount) + " prizes (" +
                  (m.variants ? "variants 1 to 6" : "ranks E to S") + "), not " + std::to_string(m.prizes.size()));
  }

  const DataFile& file_;
  std::vector<Machine> machines_;
};

}  // namespace

// A fault found while parsing the text is passed on as it is, and the rows are not looked at.
MachineTable read_machine_table(const DataFile& file) {
  MachineTable table;
  if (!file.error.empty()) {
    table.error = file.error;
    return table;
  }
  try {
    table.machines = Reader(file).read();
  } catch (const Fault& f) {
    table.machines.clear();
    table.error = f.message;
  }
  return table;
}

MachineTable read_machine_table(std::string_view text, std::string name) {
  // The temporary DataFile lives until the call returns, which is long enough because the table
  // holds its own strings.
  return read_machine_table(parse_data_file(text, std::move(name)));
}

}  // namespace pm::data
