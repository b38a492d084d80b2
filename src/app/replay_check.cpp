/*
 * Plays a recorded visit again in a real engine and finds the first point where it no longer
 * matches. The recorded draws are queued before the scene loads; then each recorded control is
 * used at its frame and each frame is run with its recorded time. As the engine's tap, the checker
 * counts frames and draws as they happen, while hashes of the bodies are compared whenever a
 * control is used and whenever a play ends. The first mismatch is kept as the departure and stops
 * the run. check_replay() does it all in one call, ReplayRun frame by frame; begin() has to come
 * first and finish() gives the verdict.
 */
#include "app/replay_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "app/autoplay.h"
#include "app/catch_watch.h"
#include "app/replay_recorder.h"
#include "app/runtime.h"
#include "data/coins.h"
#include "engine/engine.h"
#include "engine/engine_tap.h"
#include "engine/random.h"
#include "engine/text_format.h"
#include "machine/oya.h"
#include "physics/physics.h"
#include "ui/ui.h"

namespace pm::app {

namespace {

// Eight digits with leading zeros, as write_replay() writes a control's hash, so a message can be
// compared with the file.
std::string hex32(std::uint32_t v) {
  char b[12];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

// Keeps references to the engine and the replay, so both have to outlive it. It is the engine's
// tap from begin() until stop().
class Check final : public EngineTap {
 public:
  Check(Engine& engine, const Replay& replay, std::ostream* verbose, const std::function<void(int)>& after_frame)
      : engine_(engine), replay_(replay), verbose_(verbose), after_frame_(after_frame) {}

  ReplayVerdict run() {
    if (begin())
      while (frame()) {
      }
    return finish();
  }

  // Boots and loads the visit's scene; false when it was refused.
  bool begin() {
    wall_ = std::chrono::steady_clock::now();
    if (std::string e = boot(engine_); !e.empty()) {
      refuse(e);
      return false;
    }
    // The balance, the draws, the clock and the tap are all set before the load, because the scene
    // may already use them: draws made while loading are recorded at frame 0.
    data::Coins::set(engine_, replay_.coins);
    Random& random = engine_.random();
    random.clear_forced();
    for (const ReplayDraw& d : replay_.draws) random.force(d.value);
    engine_.set_frame_clock(replay_.clock);
    engine_.set_tap(this);
    // Tells scene_replacing() that this load starts the visit and does not leave the machine.
    loading_ = true;
    std::string e = engine_.load_scene_now(replay_.scene);
    loading_ = false;
    if (!e.empty()) {
      engine_.set_tap(nullptr);
      refuse("scene " + replay_.scene + ": " + e);
      return false;
    }
    // A fault in the draws during the load is a departure, not a refusal. The run still counts as
    // started, so the next frame() or finish() reaches stop(), which takes the tap off.
    if (std::string err = random.take_error(); !err.empty()) depart(err);
    begin_play_watch();
    // Without frames the recorded end is 0, and frame() stops before it looks for a span.
    left_in_span_ = replay_.frames.empty() ? 0 : replay_.frames[0].count;
    running_ = true;
    return true;
  }

  // Uses the controls due now and runs the next recorded frame; false once
  // the visit is over or has departed.
  bool frame() {
    if (!running_) return false;
    // A control recorded at frame 32 is used after 32 frames have started and before the 33rd.
    // This comes ahead of the end test, so controls at the last frame are still used.
    while (!departed() && event_ < replay_.events.size() && replay_.events[event_].frame == frames_)
      apply(replay_.events[event_++]);
    // Past this test a frame is still to come. refusal() has made sure that the end equals the
    // frame total, so the step to the next span below cannot run off the list.
    if (departed() || frames_ == replay_.end || end_state_) return stop();
    while (left_in_span_ == 0) left_in_span_ = replay_.frames[++span_].count;
    const float dt = replay_.frames[span_].dt;
    --left_in_span_;
    engine_.run_frame(dt);
    verdict_.simulated_seconds += dt;
    if (verbose_) watch_play();
    if (after_frame_) after_frame_(play_);
    if (std::string err = engine_.random().take_error(); !err.empty()) depart(err);
    return true;
  }

  // Closes the last play, which has no following pay to end it. `ended_` keeps a second call from
  // closing it twice. Unused controls are reported before unused draws, and the end state is
  // checked last.
  ReplayVerdict finish() {
    stop();
    if (!verdict_.refused && !departed() && !ended_) {
      ended_ = true;
      if (replay_.events.size() != event_) depart("the visit ended before all its controls were used");
      else if (draw_ != replay_.draws.size())
        depart("the game drew " + std::to_string(draw_) + " numbers of the " + std::to_string(replay_.draws.size()) +
               " recorded");
      else end_play(end_state_ ? *end_state_ : bodies_hash(engine_));
    }
    // Counted from begin(), so with ReplayRun it includes the time the caller spends between
    // frames.
    verdict_.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    verdict_.ok = !verdict_.refused && verdict_.departed_play == 0;
    return verdict_;
  }

  int play() const { return play_; }
  double simulated_seconds() const { return verdict_.simulated_seconds; }

  void scene_replacing(const std::string& name) override {
    if (!loading_) {
      // The visit left its machine: at its last frame that is its end.
      if (!end_state_) end_state_ = bodies_hash(engine_);
      if (frames_ < replay_.end)
        depart("the machine was left for scene " + name + " at frame " + std::to_string(frames_) +
               ", before the recorded end at frame " + std::to_string(replay_.end));
      return;
    }
    // Reseeded as the scene load begins, so looks and sounds start from the recorded seed.
    engine_.cosmetic_random().reseed(replay_.cosmetic_seed);
  }
  // Counts frames as they start, so what happens during the first frame belongs to frame 1 and
  // what happens while loading to frame 0.
  void frame_starting(float) override { ++frames_; }
  void control(const GameObject&, ControlEvent) override {}
  // Checks when a number is drawn and how many are; the values need no check here, as begin()
  // forced them. A draw recorded at frame 40 that comes at frame 41 departs.
  void drawn(int) override {
    if (departed()) return;
    if (draw_ >= replay_.draws.size()) {
      depart("the game drew more numbers than were recorded");
      return;
    }
    const ReplayDraw& d = replay_.draws[draw_++];
    if (d.frame != frames_)
      depart("the game drew its number " + std::to_string(draw_) + " at frame " + std::to_string(frames_) +
             ", recorded at frame " + std::to_string(d.frame));
  }
  void noted(std::string_view, int) override {}

 private:
  bool departed() const { return verdict_.departed_play != 0; }
  // Only the first reason is kept, as later differences mostly follow from it. A departed_play of
  // 0 means no departure, so trouble before the first pay, when play_ is 0, is put down to play 1.
  void depart(const std::string& why) {
    if (departed()) return;
    verdict_.departed_play = std::max(play_, 1);
    verdict_.departed_frame = frames_;
    verdict_.message = "play " + std::to_string(verdict_.departed_play) + " departs at frame " +
                       std::to_string(frames_) + ": " + why;
  }

  // Harmless to call twice, which happens when frame() has stopped the run and finish() follows.
  // The result is always false, so frame() can return it directly.
  bool stop() {
    if (running_) {
      running_ = false;
      engine_.set_tap(nullptr);
      engine_.random().clear_forced();
    }
    return false;
  }

  void refuse(const std::string& why) {
    verdict_.refused = true;
    verdict_.message = why;
  }

  // Several objects may share a name; the first one that is shown, not being removed and usable as
  // a button or toggle is taken.
  GameObject* control_named(const std::string& name) const {
    for (GameObject* o : engine_.find_all(name))
      if (o->shown() && !o->removal_requested() && (o->get<Button>() || o->get<Toggle>())) return o;
    return nullptr;
  }

  void apply(const ReplayEvent& e) {
    if (e.kind == ReplayEvent::Kind::note) {
      if (std::string why = apply_autoplay_note(engine_, e.name, e.value); !why.empty()) depart(why);
      return;
    }
    // Hashed before the control acts, as recorded. A control's record holds only the low half: a
    // state of 0123456789abcdef is compared as 89abcdef.
    const std::uint64_t state = bodies_hash(engine_);
    if (static_cast<std::uint32_t>(state) != e.state)
      return depart("the bodies differ from the recording (state " + hex32(static_cast<std::uint32_t>(state)) +
                    ", recorded " + hex32(e.state) + ") when " + e.name + " is used");
    if (e.kind == ReplayEvent::Kind::down && e.name == kPayControl) {
      // A pay first ends the play before it, using the state from before the press. The first pay
      // has no such play and only starts number 1.
      if (play_ > 0) end_play(state);
      if (departed()) return;
      if (play_ == 0) {
        play_ = 1;
        // The machine stocks and tags its prizes in its first frames: the
        // first play's bodies are the ones there as it is paid for.
        note_bodies();
      }
    }
    GameObject* control = control_named(e.name);
    if (!control) return depart("no shown control " + e.name + " to use");
    // `up` means let go over the control, a click; `letgo` means let go elsewhere, so the control
    // gets false.
    const bool down = e.kind == ReplayEvent::Kind::down, over = e.kind == ReplayEvent::Kind::up;
    // The rig is rolled as the claw sets off and the claw drops where the
    // back button lets it go: both are read after the next frame, as
    // autoplay reads them.
    if (!down && e.name == "RightButton") rig_due_ = true;
    if (!down && e.name == "BackButton") aim_due_ = true;
    if (auto* b = control->get<Button>()) down ? b->pointer_down() : b->pointer_up(over);
    else if (auto* t = control->get<Toggle>()) down ? t->pointer_down() : t->pointer_up(over);
  }

  // --- a play's end: its state checked, its line written

  void end_play(std::uint64_t state) {
    // Compares the full 64 bits of the state with the record for this play, play 1 being plays[0].
    // The recorded frame is not compared; it only appears in the message.
    if (play_ == 0) return depart("no play was paid for");
    const auto index = static_cast<std::size_t>(play_ - 1);
    if (index >= replay_.plays.size()) return depart("more plays than were recorded");
    const ReplayPlay& recorded = replay_.plays[index];
    if (state != recorded.state) {
      char b[96];
      std::snprintf(b, sizeof b, "the end state %016llx differs from the recorded %016llx (recorded at frame %u)",
                    static_cast<unsigned long long>(state), static_cast<unsigned long long>(recorded.state),
                    recorded.frame);
      return depart(b);
    }
    ++verdict_.plays;
    // The line has to be written before begin_play_watch() clears what it prints.
    if (verbose_) write_line(play_);
    ++play_;
    begin_play_watch();
  }

  // Keyed by serial because names can repeat. The name and tag are copied, since the object may be
  // gone when the line is written.
  void note_bodies() {
    bodies_.clear();
    for (GameObject* o : engine_.objects())
      if (o->get<RigidBody>() && !o->removal_requested()) bodies_[o->serial()] = o->name() + "(" + o->tag() + ")";
  }

  // Between plays this runs before the pay button is pressed, so coins_before_ still includes the
  // price of the new play.
  void begin_play_watch() {
    note_bodies();
    panel_.clear();
    coins_before_ = data::Coins::balance(engine_);
    play_from_ = frames_;
    rig_.reset();
    aim_.reset();
    rig_due_ = aim_due_ = false;
    catch_.clear();
  }

  // After each frame, for the play's line: its rig, where the claw dropped,
  // the catch and the panel that came up.
  void watch_play() {
    const machine::oya* claw = engine_.find_component<machine::oya>();
    // exchange() clears the flag as it reads it, so the roll is taken once, after the frame that
    // follows the release.
    if (std::exchange(rig_due_, false)) rig_ = machine::oya::atarikana(engine_);
    if (std::exchange(aim_due_, false) && claw && claw->uwa) aim_ = claw->uwa->position();
    catch_.frame(engine_, claw);
    // The first panel seen stays for the whole play; later frames do not replace it.
    if (!panel_.empty()) return;
    if (engine_.find("WinPanel")) {
      panel_ = "win";
      if (const GameObject* title = engine_.find("WinTitle"))
        if (const auto* t = title->get<Text>()) panel_ += " \"" + t->text + "\"";
    } else if (engine_.find("MissPanel")) {
      panel_ = "miss";
    }
  }

  void write_line(int number) {
    std::string chute;
    for (GameObject* o : engine_.objects())
      if (!o->removal_requested()) bodies_.erase(o->serial());  // what is left went down the chute
    for (const auto& [serial, name] : bodies_) chute += (chute.empty() ? "" : " ") + name;
    // Rounds to hundredths: 1.2345 becomes 123.45, then 123, then 1.23.
    const auto round = [](float v) { return format_number(std::round(v * 100) / 100); };
    *verbose_ << "play " << number << ": rig " << (rig_ ? std::to_string(*rig_) : "-") << ", aimed at "
              << (aim_ ? "(" + round(aim_->x) + "," + round(aim_->z) + ")" : "-") << ", catch "
              << catch_.text([&](std::uint64_t serial) { return bodies_.count(serial) != 0; }) << ", chute "
              << (chute.empty() ? "-" : chute) << ", panel " << (panel_.empty() ? "none" : panel_) << ", coins "
              << data::coin_text(coins_before_) << " -> " << data::coin_text(data::Coins::balance(engine_))
              << ", end state as recorded\n";
  }

  Engine& engine_;
  const Replay& replay_;
  std::ostream* verbose_;
  std::function<void(int)> after_frame_;
  ReplayVerdict verdict_;
  // Frames started since the load, compared with every frame number in the replay.
  std::uint32_t frames_ = 0;
  std::size_t draw_ = 0;
  int play_ = 0;
  bool loading_ = false;
  // Set once the visit has left its machine; frame() stops on it and finish() checks the last play
  // against it.
  std::optional<std::uint64_t> end_state_;
  // The bodies there when the play began; write_line() strikes out those still present, which
  // leaves the ones that went.
  std::map<std::uint64_t, std::string> bodies_;
  std::string panel_;
  double coins_before_ = 0;
  std::uint32_t play_from_ = 0;
  std::optional<int> rig_;
  std::optional<Vec3> aim_;
  // Set by apply() on release and read by watch_play() one frame later.
  bool rig_due_ = false, aim_due_ = false;
  CatchWatch catch_;
  std::chrono::steady_clock::time_point wall_;
  // The next control to use and the span now being played; left_in_span_ counts the frames that
  // span still holds.
  std::size_t event_ = 0, span_ = 0;
  std::uint32_t left_in_span_ = 0;
  bool running_ = false, ended_ = false;
};

}  // namespace

namespace {

// "" when `replay` may be re-simulated by this build, else why not.
std::string refusal(const Engine& engine, const Replay& replay) {
  // The first reason found is the one given. The frame total is tested here too because a Replay
  // need not come from read_replay(), and Check::frame() relies on it.
  std::string why = refuse_other_build(replay, build_identity(engine.resources()));
  if (why.empty() && !is_machine_scene(replay.scene)) why = "'" + replay.scene + "' is not a machine's scene";
  if (why.empty() && replay.end != replay.frame_total())
    why = "the visit ends at frame " + std::to_string(replay.end) + " but holds " +
          std::to_string(replay.frame_total()) + " frames";
  return why;
}

ReplayVerdict refused(std::string why) {
  ReplayVerdict v;
  v.refused = true;
  v.message = std::move(why);
  return v;
}

}  // namespace

ReplayVerdict check_replay(Engine& engine, const Replay& replay, std::ostream* verbose,
                           const std::function<void(int)>& after_frame) {
  // Refused before the engine is touched: no boot, no tap, no forced draws.
  if (std::string why = refusal(engine, replay); !why.empty()) return refused(why);
  return Check(engine, replay, verbose, after_frame).run();
}

// Holds the Check, which is local to this source file, so that ReplayRun can be declared without
// it. It has no verbose output and no callback after a frame.
struct ReplayRun::Impl {
  Impl(Engine& engine, const Replay& replay) : check(engine, replay, nullptr, {}) {}
  Check check;
};

ReplayRun::ReplayRun(Engine& engine, const Replay& replay) : engine_(engine), replay_(replay) {}
// Defaulted here, where Impl is complete, as deleting it requires.
ReplayRun::~ReplayRun() = default;

// A replay that is refused here gets no Impl: frame() then returns false, play() 0, and finish()
// gives the stored refusal. A scene that fails to load is refused later, by the Check itself.
bool ReplayRun::begin() {
  if (std::string why = refusal(engine_, replay_); !why.empty()) {
    refused_ = refused(why);
    return false;
  }
  impl_ = std::make_unique<Impl>(engine_, replay_);
  return impl_->check.begin();
}

bool ReplayRun::frame() { return impl_ && impl_->check.frame(); }
int ReplayRun::play() const { return impl_ ? impl_->check.play() : 0; }
double ReplayRun::simulated_seconds() const { return impl_ ? impl_->check.simulated_seconds() : 0; }
ReplayVerdict ReplayRun::finish() { return impl_ ? impl_->check.finish() : refused_; }

}  // namespace pm::app
