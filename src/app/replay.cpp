/*
 * Turns a recorded visit into text and back, and makes the hashes that tell whether a
 * re-simulation still matches. The writer merges draws, events and plays by frame number into one
 * stream. The reader takes that stream line by line, refuses what is out of order, out of range or
 * cut short, and splits a file of several visits at their header lines. Build identity and body
 * state share one running hash, so what is fed to it, and in which order, is part of what recorded
 * replays depend on.
 */
#include "app/replay.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "data/coins.h"
#include "engine/engine.h"
#include "physics/physics.h"

#ifndef PURUMOCHI_VERSION
// Used when the build sets no version; two such builds are told apart by the hash of their scenes
// alone.
#define PURUMOCHI_VERSION "unknown"
#endif

namespace pm::app {

namespace {

constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;
// 64-bit FNV-1a carried on in `h`: a call continues from the bytes hashed before it, so order
// counts. Hashes in recorded replays match only as long as the basis and the multiplier stay as
// they are.
void fnv(std::uint64_t& h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
}
// Hashes the bits, not the value: 0.0 and -0.0 compare equal yet hash differently, which suits a
// bit-for-bit check.
void fnv_float(std::uint64_t& h, float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  fnv(h, &bits, sizeof bits);
}

// Pads with zeros to at least `digits`. Sixteen, the widest asked for here, fit the buffer
// together with the closing NUL.
std::string hex(std::uint64_t v, int digits) {
  char b[24];
  std::snprintf(b, sizeof b, "%0*llx", digits, static_cast<unsigned long long>(v));
  return b;
}

// Names go in one word: spaces, line breaks and '%' as %XX.
std::string escape(std::string_view s) {
  // '%' has to be written as a code too, or a name that holds "%20" would come back with a space:
  // "50% off" becomes "50%25%20off".
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '%') out += "%" + hex(static_cast<unsigned char>(c), 2);
    else out += c;
  }
  return out;
}
// Undoes escape(). A '%' without two hex digits after it gives nullopt: "a%2" fails the length
// test, and for "a%2g" from_chars stops after one digit.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    unsigned v = 0;
    if (i + 2 >= s.size()) return std::nullopt;
    auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + i + 3) return std::nullopt;
    out += static_cast<char>(v);
    i += 2;
  }
  return out;
}

// The whole word has to be the number: "12x", "+5" and an empty word are refused, and so is a
// value that does not fit T.
template <class T>
bool number(std::string_view word, T& out, int base = 10) {
  auto r = std::from_chars(word.data(), word.data() + word.size(), out, base);
  return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

// Splits at spaces only and takes a run of them as one, so a line of nothing but spaces gives no
// words. The views point into the text behind `line`, which has to outlive them.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// read_replay() matches these same words, so a new kind has to be added in both places.
const char* kind_word(ReplayEvent::Kind k) {
  switch (k) {
    case ReplayEvent::Kind::down: return "down";
    case ReplayEvent::Kind::up: return "up";
    case ReplayEvent::Kind::letgo: return "letgo";
    case ReplayEvent::Kind::note: return "note";
  }
  return "?";
}

}  // namespace

// Hashes the scenes on the first call for a directory and answers from `hashes` afterwards, so a
// scene changed while the program runs does not change the answer. The lock is held during the
// hashing as well: a second thread waits for the result instead of reading the files again.
BuildIdentity build_identity(const std::filesystem::path& resources) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::string> hashes;
  std::lock_guard lock(mutex);
  auto it = hashes.find(resources);
  if (it == hashes.end()) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    const std::filesystem::path scenes = resources / "scenes";
    for (auto i = std::filesystem::recursive_directory_iterator(scenes, ec);
         !ec && i != std::filesystem::recursive_directory_iterator(); i.increment(ec))
      if (i->is_regular_file()) files.push_back(i->path());
    // A directory is listed in no fixed order; sorting makes the same files give the same hash.
    std::sort(files.begin(), files.end());
    std::uint64_t h = kFnvBasis;
    for (const auto& f : files) {
      // Named relative to scenes/ and with forward slashes, so the place where the resources lie
      // does not enter the hash.
      const std::string name = f.lexically_relative(scenes).generic_string();
      // The closing NUL is hashed with the name, and the size goes in ahead of the contents. Both
      // mark where one piece ends, so bytes cannot move from one file to the next without changing
      // the hash.
      fnv(h, name.data(), name.size() + 1);
      std::ifstream in(f, std::ios::binary);
      std::ostringstream body;
      body << in.rdbuf();
      const std::string text = body.str();
      const std::uint64_t size = text.size();
      fnv(h, &size, sizeof size);
      fnv(h, text.data(), text.size());
    }
    it = hashes.emplace(resources, hex(h, 16)).first;
  }
  return {PURUMOCHI_VERSION, it->second};
}

std::uint32_t Replay::frame_total() const {
  std::uint32_t n = 0;
  for (const FrameSpan& s : frames) n += s.count;
  return n;
}

// Takes the exact bits of seven floats for each body, so the smallest drift in place or turn
// changes the result. Objects already marked for removal and those without a RigidBody do not
// count.
std::uint64_t bodies_hash(const Engine& engine) {
  std::uint64_t h = kFnvBasis;
  for (const GameObject* o : engine.objects()) {
    if (o->removal_requested() || !o->get<RigidBody>()) continue;
    fnv(h, o->name().data(), o->name().size() + 1);
    const Vec3 p = o->position();
    const Quat q = o->rotation();
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) fnv_float(h, f);
  }
  return h;
}

std::string write_replay(const Replay& r) {
  std::string out = "purumochi-replay " + std::to_string(kReplayFormat) + "\n";
  out += "build " + escape(r.build.version) + " " + r.build.content + "\n";
  out += "scene " + escape(r.scene) + "\n";
  out += "cosmetic " + std::to_string(r.cosmetic_seed) + "\n";
  out += "clock " + hex(std::bit_cast<std::uint64_t>(r.clock), 16) + "\n";
  out += "coins " + data::coin_text(r.coins) + "\n";
  for (const FrameSpan& s : r.frames)
    out += "frames " + std::to_string(s.count) + " " + hex(std::bit_cast<std::uint32_t>(s.dt), 8) + "\n";
  // The rest in the order it happened: at one frame, a play's end (taken
  // before the pay that starts the next), then the controls, then the draws.
  std::size_t d = 0, e = 0, p = 0;
  // Stands for a list that is used up. It lies far above kLongestVisitFrames, so min() gives it
  // only when all three lists are done.
  constexpr std::uint32_t kNone = UINT32_MAX;
  // A three-way merge that relies on each list being in frame order already. With a play, a press
  // and a draw all at frame 1210, three rounds write them in that order.
  for (;;) {
    const std::uint32_t fd = d < r.draws.size() ? r.draws[d].frame : kNone;
    const std::uint32_t fe = e < r.events.size() ? r.events[e].frame : kNone;
    const std::uint32_t fp = p < r.plays.size() ? r.plays[p].frame : kNone;
    const std::uint32_t f = std::min({fd, fe, fp});
    if (f == kNone) break;
    if (fp == f) {
      out += "play " + std::to_string(p + 1) + " " + std::to_string(f) + " " + hex(r.plays[p].state, 16) + "\n";
      ++p;
    } else if (fe == f) {
      const ReplayEvent& ev = r.events[e++];
      out += std::string(kind_word(ev.kind)) + " " + std::to_string(f) + " " + escape(ev.name) + " " +
             (ev.kind == ReplayEvent::Kind::note ? std::to_string(ev.value) : hex(ev.state, 8)) + "\n";
    } else {
      // Consecutive draws of one frame share a line and keep the order in which they were given.
      out += "draws " + std::to_string(f);
      while (d < r.draws.size() && r.draws[d].frame == f) out += " " + std::to_string(r.draws[d++].value);
      out += "\n";
    }
  }
  out += "end " + std::to_string(r.end) + "\n";
  return out;
}

// Reads in a single pass and gives up at the first bad line, leaving the reason in `error` and
// dropping what was read so far. Checks that need the whole file, such as the frame total, come
// after the loop.
std::optional<Replay> read_replay(std::string_view text, std::string& error) {
  Replay r;
  int line_number = 0;
  bool seen_build = false, seen_scene = false, seen_end = false;
  std::uint32_t last_frame = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(line_number) + ": " + why;
    return std::nullopt;
  };
  // Frame numbers only go forward, and never past the frames the file holds.
  auto frame_at = [&](std::string_view word, std::uint32_t& frame) -> std::string {
    if (!number(word, frame)) return "'" + std::string(word) + "' is not a frame number";
    if (frame < last_frame) return "frame " + std::to_string(frame) + " comes after frame " + std::to_string(last_frame);
    last_frame = frame;
    return "";
  };
  if (text.empty()) {
    error = "the file is empty";
    return std::nullopt;
  }
  std::size_t at = 0;
  while (at < text.size()) {
    ++line_number;
    std::size_t next = text.find('\n', at);
    // Each line has to end in a line break, the last one too: in a file cut short, "draws 0 17"
    // could otherwise pass as "draws 0 1".
    if (next == std::string_view::npos) return fail("the file ends inside a line (cut short?)");
    const std::string_view line = text.substr(at, next - at);
    at = next + 1;
    const auto w = words(line);
    // Even an empty line after the end is refused. Another visit may follow in the same file, but
    // read_replays() has cut it off before this function sees the text.
    if (seen_end) return fail("text after the end");
    if (line_number == 1) {
      int format = 0;
      if (w.size() != 2 || w[0] != "purumochi-replay" || !number(w[1], format)) return fail("not a purumochi replay");
      if (format != kReplayFormat)
        return fail("replay format " + std::string(w[1]) + "; this build reads format " + std::to_string(kReplayFormat));
      continue;
    }
    if (w.empty()) return fail("an empty line");
    const std::string_view key = w[0];
    if (key == "build" && w.size() == 3) {
      auto v = unescape(w[1]);
      if (!v) return fail("a bad version");
      r.build = {*v, std::string(w[2])};
      seen_build = true;
    } else if (key == "scene" && w.size() == 2) {
      auto v = unescape(w[1]);
      if (!v || v->empty()) return fail("a bad scene name");
      r.scene = *v;
      seen_scene = true;
    } else if (key == "cosmetic" && w.size() == 2) {
      if (!number(w[1], r.cosmetic_seed)) return fail("a bad cosmetic seed");
    } else if (key == "clock" && w.size() == 2) {
      std::uint64_t bits = 0;
      // Exactly sixteen digits are asked for, so a lost digit is an error and not a different
      // clock.
      if (w[1].size() != 16 || !number(w[1], bits, 16)) return fail("a bad clock");
      r.clock = std::bit_cast<double>(bits);
      if (!std::isfinite(r.clock) || r.clock < 0) return fail("a bad clock");
    } else if (key == "coins" && w.size() == 2) {
      const auto coins = data::read_coin_text(w[1], nullptr);
      if (!coins || !std::isfinite(*coins) || *coins < 0) return fail("a bad coin balance");
      r.coins = *coins;
    } else if (key == "frames" && w.size() == 3) {
      FrameSpan s;
      std::uint32_t bits = 0;
      if (!number(w[1], s.count) || s.count == 0 || w[2].size() != 8 || !number(w[2], bits, 16))
        return fail("a bad run of frames");
      s.dt = std::bit_cast<float>(bits);
      // NaN is neither below 0 nor above 1, so it would pass both comparisons without the
      // isfinite() test.
      if (!std::isfinite(s.dt) || s.dt < 0 || s.dt > 1) return fail("a frame time out of range");
      // Subtracting from the limit keeps a huge count from wrapping round: with 863000 frames
      // read, 1000 more fit and 1001 are refused. The total kept so far is never above the limit,
      // so the difference cannot wrap either.
      if (s.count > kLongestVisitFrames - r.frame_total())
        return fail("more than " + std::to_string(kLongestVisitFrames) + " frames (four hours)");
      r.frames.push_back(s);
    } else if (key == "draws" && w.size() >= 3) {
      ReplayDraw d;
      if (auto e = frame_at(w[1], d.frame); !e.empty()) return fail(e);
      for (std::size_t i = 2; i < w.size(); ++i) {
        if (!number(w[i], d.value)) return fail("'" + std::string(w[i]) + "' is not a drawn number");
        r.draws.push_back(d);
      }
    } else if ((key == "down" || key == "up" || key == "letgo" || key == "note") && w.size() == 4) {
      ReplayEvent ev;
      ev.kind = key == "down" ? ReplayEvent::Kind::down
                : key == "up" ? ReplayEvent::Kind::up
                : key == "letgo" ? ReplayEvent::Kind::letgo
                                 : ReplayEvent::Kind::note;
      if (auto e = frame_at(w[1], ev.frame); !e.empty()) return fail(e);
      auto name = unescape(w[2]);
      if (!name || name->empty()) return fail("a bad name");
      ev.name = *name;
      // A note's value is a signed decimal number, the other kinds carry a hash in hex; the wrong
      // form for the kind is refused here.
      const bool ok = ev.kind == ReplayEvent::Kind::note ? number(w[3], ev.value) : number(w[3], ev.state, 16);
      if (!ok) return fail("a bad " + std::string(ev.kind == ReplayEvent::Kind::note ? "value" : "state hash"));
      r.events.push_back(std::move(ev));
    } else if (key == "play" && w.size() == 4) {
      ReplayPlay p;
      std::size_t n = 0;
      // Plays are numbered 1, 2, 3 without gaps, so a play's number is its place in the list plus
      // one.
      if (!number(w[1], n) || n != r.plays.size() + 1) return fail("plays out of order");
      if (auto e = frame_at(w[2], p.frame); !e.empty()) return fail(e);
      if (w[3].size() != 16 || !number(w[3], p.state, 16)) return fail("a bad state hash");
      r.plays.push_back(p);
    } else if (key == "end" && w.size() == 2) {
      // The end goes through frame_at() as well, so no record before it can lie at a later frame.
      // As it must also equal the frame total, no record points past the frames held.
      if (auto e = frame_at(w[1], r.end); !e.empty()) return fail(e);
      seen_end = true;
    } else {
      return fail("'" + std::string(line.substr(0, 40)) + "' is not a replay line");
    }
  }
  // Of the opening lines only these two are required; without a cosmetic, clock or coins line the
  // value stays 0.
  if (!seen_build || !seen_scene) return fail("no build or scene line");
  if (!seen_end) return fail("the file ends before its end line (cut short?)");
  if (r.end != r.frame_total())
    return fail("the end is at frame " + std::to_string(r.end) + " but the file holds " +
                std::to_string(r.frame_total()) + " frames");
  return r;
}

// All or nothing: one bad visit refuses the whole file, and the visits read before it are dropped.
std::optional<std::vector<Replay>> read_replays(std::string_view text, std::string& error) {
  std::vector<Replay> out;
  std::size_t at = 0;
  int first_line = 1;
  constexpr std::string_view kHeader = "purumochi-replay ";
  do {
    // A visit runs up to the next header at the start of a line.
    std::size_t next = at;
    // The search starts one past the header that opens this visit, so it is not found again. A
    // match in the middle of a line is skipped.
    do {
      next = text.find(kHeader, next + 1);
    } while (next != std::string_view::npos && text[next - 1] != '\n');
    const std::string_view one = text.substr(at, next == std::string_view::npos ? text.size() - at : next - at);
    std::string why;
    auto replay = read_replay(one, why);
    if (!replay) {
      // Lines counted over the whole file.
      const std::size_t colon = why.find(':');
      int line = 0;
      if (why.starts_with("line ") && number(std::string_view(why).substr(5, colon - 5), line))
        why = "line " + std::to_string(line + first_line - 1) + why.substr(colon);
      // The visit is named only when the file is known to hold more than one.
      error = (out.empty() && next == std::string_view::npos ? "" : "visit " + std::to_string(out.size() + 1) + ", ") + why;
      return std::nullopt;
    }
    out.push_back(std::move(*replay));
    first_line += static_cast<int>(std::count(one.begin(), one.end(), '\n'));
    at = next;
  } while (at != std::string_view::npos);
  return out;
}

std::string refuse_other_build(const Replay& replay, const BuildIdentity& build) {
  // The version is compared first, so when both differ the message speaks of the version.
  if (replay.build.version != build.version)
    return "this replay was recorded by purumochi " + replay.build.version + "; this is " + build.version +
           ", which would play it differently";
  if (replay.build.content != build.content)
    return "this replay was recorded over other scenes (content " + replay.build.content + ", here " + build.content +
           "), which would play it differently";
  return "";
}

}  // namespace pm::app
