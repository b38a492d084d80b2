#include "app/replay_viewer.h"

#include <algorithm>
#include <chrono>

#include "app/replay_check.h"
#include "app/replay_picture_job.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "backends/ad_network.h"
#include "machine/machine_framing.h"
#include "ui/ui_layout.h"

namespace pm::app {

namespace {
// How long the result panel stays up in the copy before the game is back.
constexpr double kPanelHold = 1.2;
constexpr const char* kBarScene = "replay_bar";
// The wall time a frame gives to re-simulating the plays before the one shown.
constexpr auto kPrepareSlice = std::chrono::milliseconds(12);
}  // namespace

ReplayViewer::ReplayViewer(Engine& game, const ReplayRecorder& recorder, CopyMaker make_copy, PictureSetup pictures)
    : game_(game), recorder_(recorder), make_copy_(std::move(make_copy)), pictures_(std::move(pictures)) {
  game_.set_replay_host(this);
}

ReplayViewer::~ReplayViewer() {
  end();
  if (game_.replay_host() == this) game_.set_replay_host(nullptr);
}

// The copy is an engine of its own: its process-wide values live in its own
// block, so nothing it does reaches the game's.
template <class F>
void ReplayViewer::on_copy(F&& f) {
  f();
}

bool ReplayViewer::can_watch_again() const { return !showing() && recorder_.plays_so_far() > 0; }

bool ReplayViewer::can_save_picture() const {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return !pictures_.folder.empty() && !pictures_.program.empty();
#endif
}

void ReplayViewer::watch_again() {
  if (showing()) return;
  visit_ = recorder_.visit_so_far();
  if (!visit_) return;
  trouble_.clear();
  play_ = static_cast<int>(visit_->plays.size());
  copy_dir_ = std::make_unique<TempDir>();
  bool started = false;
  on_copy([&] {
    try {
      copy_ = make_copy_(copy_dir_->path());
    } catch (const std::exception& e) {
      trouble_ = std::string("no copy of the game to show it on: ") + e.what();
      return;
    }
    copy_->set_screen_size(game_.screen_size());
    copy_->set_safe_area(game_.safe_area());
    copy_->set_canvas_size(game_.canvas_size());
    run_ = std::make_unique<ReplayRun>(*copy_, *visit_);
    if (!run_->begin()) return;
    // The game's banner strip, so that the copy is laid out as the player
    // saw it (a re-simulation goes straight to the machine, before the
    // lobby's banner would be asked for). Looks only: no play depends on it.
    if (game_.ads().banner_strip()) {
      banner_ = copy_->ads().create_banner(copy_->config().get("ad_banner_unit"), banner_size(*copy_),
                                           AdPosition::bottom);
      banner_->load();
    }
    started = true;
  });
  if (!started) return fail();
  preparing_ = true;
}

void ReplayViewer::fail() {
  if (trouble_.empty()) trouble_ = run_ ? run_->finish().message : "the replay could not start";
  game_.log().write("replay: not shown: " + trouble_, LogLevel::warning);
  end();
}

bool ReplayViewer::prepare() {
  // Headless up to the last play's start, the visit's earlier plays, a
  // slice a frame so that the window answers (and a tap skips) meanwhile.
  const auto until = std::chrono::steady_clock::now() + kPrepareSlice;
  bool ran_out = false;
  on_copy([&] {
    while (run_->play() < play_ && std::chrono::steady_clock::now() < until)
      for (int i = 0; i < 10 && run_->play() < play_; ++i)
        if (!run_->frame()) {
          ran_out = true;
          return;
        }
    if (run_->play() < play_) return;
    if (auto* framing = copy_->find_component<machine::MachineFraming>()) framing->hold_close = true;
    if (std::string e = copy_->add_scene(kBarScene); !e.empty()) trouble_ = e;
  });
  if (ran_out || !trouble_.empty()) {
    fail();
    return false;
  }
  if (run_->play() < play_) return false;
  preparing_ = false;
  due_ = shown_ = run_->simulated_seconds();
  panel_up_ = -1;
  game_.log().write("replay: showing play " + std::to_string(play_) + " of " + visit_->scene);
  return true;
}

void ReplayViewer::advance(float seconds) {
  if (!showing()) return;
  if (preparing_) {
    prepare();
    return;
  }
  due_ += std::max(0.f, seconds);
  bool over = false;
  on_copy([&] {
    copy_->set_screen_size(game_.screen_size());
    copy_->set_safe_area(game_.safe_area());
    copy_->set_canvas_size(game_.canvas_size());
    while (!over && shown_ < due_) {
      if (!run_->frame()) {
        // The visit as recorded ran out: it must have matched all through.
        if (const ReplayVerdict v = run_->finish(); !v.ok) trouble_ = v.message;
        over = true;
        break;
      }
      shown_ = run_->simulated_seconds();
      if (panel_up_ < 0)
        for (const char* name : {"WinPanel", "MissPanel"})
          if (GameObject* panel = copy_->find(name); panel && panel->shown()) panel_up_ = shown_;
      if (panel_up_ >= 0 && shown_ - panel_up_ >= kPanelHold) over = true;
    }
  });
  if (!trouble_.empty()) game_.log().write("replay: " + trouble_, LogLevel::warning);
  if (over) end();
}

void ReplayViewer::skip() { end(); }

void ReplayViewer::end() {
  if (copy_ || run_)
    on_copy([&] {
      run_.reset();
      banner_.reset();
      copy_.reset();
    });
  copy_dir_.reset();
  visit_.reset();
  preparing_ = false;
}

void ReplayViewer::save_picture() {
  if (!can_save_picture() || (picture_ && picture_->running())) return;
  const std::optional<Replay> visit = recorder_.visit_so_far();
  if (!visit) return;
  picture_play_ = static_cast<int>(visit->plays.size());
  picture_ = std::make_unique<PictureJob>(*visit, picture_path(pictures_.folder, game_.local_time()),
                                          pictures_.program, pictures_.args);
}

void ReplayViewer::poll() {
  if (picture_) picture_->poll();
}

PictureNote ReplayViewer::picture_note() const {
  if (!picture_ || recorder_.plays_so_far() != picture_play_) return {};
  return picture_->note();
}

}  // namespace pm::app
