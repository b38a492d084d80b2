// Watching the last play again: the visit so far is re-simulated headless on
// a copy of the game of its own (an engine over a temporary store, with its
// own services and no sound device) up to the last play, and that play is
// then run at its recorded pace for the host to draw in the game's place,
// from the machine's close view, until the result panel comes up again or
// the player skips it.
//
// Nothing of the player's progress can change by watching: the copy has its
// own store, data directory, leaderboard and sound mixer, and the process-wide
// values it changes (the coin balance, the live instances) are swapped back
// to the game's own around everything the copy does. The game itself is not
// run while a play is shown.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/replay.h"
#include "engine/engine.h"
#include "engine/replay_host.h"

namespace pm {
class Ad;
}  // namespace pm

namespace pm::app {

class ReplayRecorder;
class ReplayRun;
class PictureJob;
class TempDir;

// A fresh engine over `data_dir` for the copy (the host's own resources and
// language); it gets its services from app::add_backends.
using CopyMaker = std::function<std::unique_ptr<Engine>(const std::filesystem::path& data_dir)>;

// Where saved pictures go (empty: no saving here), the game's executable
// that writes them, and what it is told besides (--resources, --lang).
struct PictureSetup {
  std::filesystem::path folder;
  std::filesystem::path program;
  std::vector<std::string> args;
};

class ReplayViewer final : public ReplayHost {
 public:
  // Becomes `game`'s replay host until it goes.
  ReplayViewer(Engine& game, const ReplayRecorder& recorder, CopyMaker make_copy, PictureSetup pictures = {});
  ~ReplayViewer() override;
  ReplayViewer(const ReplayViewer&) = delete;
  ReplayViewer& operator=(const ReplayViewer&) = delete;

  bool can_watch_again() const override;
  void watch_again() override;
  bool can_save_picture() const override;
  void save_picture() override;
  PictureNote picture_note() const override;

  // Whether a play is being shown (or made ready): then the host sends
  // every press here, and draws stage() in the game's place once there is
  // one (until then the game, waiting).
  bool showing() const { return copy_ != nullptr; }
  Engine* stage() const { return preparing_ ? nullptr : copy_.get(); }
  // A frame of the host's: first the plays before the one shown are
  // re-simulated, a slice a frame; then real time passed runs the recorded
  // frames it covers, on a screen the game's size. The play ends by itself a
  // moment after its panel is up.
  void advance(float seconds);
  // Ends the showing now (a tap, the スキップ control, Escape).
  void skip();
  // The picture being written, if any, is looked at (call once a frame).
  void poll();
  // What went wrong with the last showing ("" if nothing).
  const std::string& trouble() const { return trouble_; }

 private:
  void end();
  void fail();
  bool prepare();  // true once the play to show has begun
  template <class F>
  void on_copy(F&& f);

  Engine& game_;
  const ReplayRecorder& recorder_;
  CopyMaker make_copy_;
  PictureSetup pictures_;
  // The copy, its store and the re-simulation shown on it.
  std::unique_ptr<TempDir> copy_dir_;
  std::unique_ptr<Engine> copy_;
  std::optional<Replay> visit_;
  std::unique_ptr<ReplayRun> run_;
  std::unique_ptr<Ad> banner_;
  int play_ = 0;
  bool preparing_ = false;
  double due_ = 0, shown_ = 0, panel_up_ = -1;
  std::string trouble_;
  std::unique_ptr<PictureJob> picture_;
  int picture_play_ = 0;  // the play it shows: its note goes with that play's panel
};

}  // namespace pm::app
