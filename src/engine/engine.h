// The engine: our stand-in for the game engine the game is written against.
// It owns the objects of the loaded scenes, runs their components frame by
// frame, builds scenes from authored files, and hands the game its services
// (settings store, settings, random sources, clocks, log).
//
// The host owns the loop: it calls run_frame(dt) with the frame time. Headless
// hosts (the driver, tests, benchmarks) pass fixed steps, so a run repeats
// exactly. One frame runs, in this order:
//   1. start steps of components that have not started, on shown objects;
//   2. physics: fixed steps of PhysicsWorld::kStep as the frame time allows,
//      each followed by its contact and trigger events;
//   3. frame steps (update) of started components on shown objects, then the
//      tweens, whose completion steps run there;
//   4. delayed invocations that have come due; then the device's pending work is
//      polled (web requests, store flows) and routines whose wait is over resume;
//   5. end of frame: notifications whose time has come are delivered and the
//      schedule written if it changed; objects asked to go are removed, then a
//      scene change asked for takes place.
// Within each step components run in creation order: objects kept across loads
// first, then the scene file from top to bottom; on one object, components in
// the order the file lists them. Awake runs for every component of a scene, in
// the same order, as soon as the scene is built, before any start step.
//
// This header names the services; it does not define them. A component
// includes the header of each service it uses (storage/settings_store.h for
// store(), audio/audio_mixer.h for audio(), engine/tween.h for tweens(), ...),
// so its includes say what it depends on, and a change to one service
// rebuilds only its users.
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/file_lock.h"
#include "engine/config.h"
#include "engine/date_time.h"
#include "engine/engine_service.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/text_catalogue.h"

namespace pm {

// The engine's own facilities (engine/).
struct DataFile;
class Routine;
class Tweens;
// The library folders: storage/, physics/, audio/.
class SettingsStore;
class PhysicsWorld;
class AudioMixer;
// The device: device/.
class WebTransport;
class Notifications;
struct Notification;
enum class Reachability;
// The backends: backends/, built by the host (EngineServices).
class AccountBackend;
class AdNetwork;
class Leaderboard;
class ReviewFlow;
class Engine;
struct EngineSetup;
class EngineTap;
class ReplayHost;

// A rectangle of the screen in pixels, origin at the bottom left.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The services the host hands the engine: the real ones or their stand-ins,
// whichever the host chooses (app/backends_setup.h). Each is an EngineService
// the engine keeps, polls once a frame in the order they were adopted, and
// destroys in the reverse order.
struct EngineServices {
  // Takes `service` into the engine's keeping; returns it, for the typed slot.
  template <class T>
  T* adopt(std::unique_ptr<T> service) {
    T* kept = service.get();
    owned.push_back(std::move(service));
    return kept;
  }
  AdNetwork* ads = nullptr;
  AccountBackend* accounts = nullptr;
  Leaderboard* leaderboard = nullptr;
  ReviewFlow* review = nullptr;
  std::vector<std::unique_ptr<EngineService>> owned;
};

struct EngineSetup {
  EngineSetup();
  ~EngineSetup();
  EngineSetup(EngineSetup&&) noexcept;

  std::filesystem::path resources;  // holds scenes/ and assets/
  // The lock that keeps other copies of the game off the data directory;
  // held as long as the engine, released only after the store is closed.
  std::optional<FileLock> data_dir_lock;
  std::unique_ptr<SettingsStore> store;
  Config config = Config::defaults();
  std::uint64_t seed = 1;
  // Real seconds since the app started; by default the frame clock, so that
  // headless runs repeat exactly.
  std::function<double()> unscaled_clock;

  // --- the device (headless defaults: everything local and repeatable)
  // Where the device keeps the notification schedule and the local
  // leaderboard; empty keeps them in memory.
  std::filesystem::path data_dir;
  // Web requests; by default scripted (no reply set: every request fails).
  std::unique_ptr<WebTransport> web;
  // The local wall clock; by default headless_epoch() plus the frame clock.
  std::function<DateTime()> local_clock;
  // Internet reachability; by default a local-area network.
  std::function<Reachability()> reachability;
  // Hand opened links to the desktop's opener (otherwise they are only recorded).
  bool open_links_on_desktop = false;
  // Shows a notification whose time has come; false with a reason, which is
  // logged. By default nothing is shown: it is only marked shown.
  std::function<bool(const Notification&, std::string& error)> show_notification;
  // Builds the ads, accounts, leaderboard and review flow once the engine
  // exists, since they answer to its clock, log and scenes; it reads this
  // setup's data_dir and seed (what it held is already the engine's).
  // Required: an engine without them refuses to start.
  std::function<EngineServices(Engine&, const EngineSetup&)> services;
  // Echo the diagnostic log to stderr from the first line, start-up included.
  bool echo_log = false;
  // The texts the player sees in another language than Japanese; none: Japanese.
  std::shared_ptr<const TextCatalogue> texts;
};

// Where the headless wall clock starts: 2026-01-01 12:00:00.
DateTime headless_epoch();

class Engine {
 public:
  Engine(Registry registry, EngineSetup setup);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- scenes
  // Builds scene `name` at once, replacing the current scene (objects kept
  // across loads stay). Returns "" or the reason the scene was refused, in
  // which case nothing changed.
  std::string load_scene_now(const std::string& name);
  // Builds scene `name` into the current one, beside its objects (a dialog
  // over the scene); the active scene stays, and the next load removes them.
  // Returns "" or the reason it was refused; `root` gets the first top-level object.
  std::string add_scene(const std::string& name, GameObject** root = nullptr);
  // Replaces the current scene at the end of this frame.
  void request_scene(std::string name) { pending_scene_ = std::move(name); }
  // Scene files are read again at their next load (a host that rewrites one
  // between loads, such as the scene fuzz target).
  void forget_scene_files();
  const std::string& active_scene() const { return active_scene_; }
  // Where the mixer's record of played clips stood when the active scene was built.
  std::size_t played_at_scene_load() const { return played_at_load_; }

  // --- frames and time
  void run_frame(float dt);
  float delta_time() const { return delta_time_; }
  double time() const { return time_; }  // frame clock: the sum of frame times
  // Real seconds since the app was launched; headless, the frame clock since
  // the last new launch.
  double unscaled_time() const;
  std::uint64_t frame_count() const { return frame_count_; }
  // A re-simulation starts its frame clock where the recorded one stood, so
  // that due times round as they did.
  void set_frame_clock(double time) { time_ = time; }
  // The frame rate a windowed host aims for; headless hosts ignore it.
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }

  // --- objects
  // The first shown object named `name`, in creation order (nullptr if none).
  GameObject* find(std::string_view name) const;
  // Every object named `name`, shown or hidden.
  std::vector<GameObject*> find_all(std::string_view name) const;
  GameObject* create_object(std::string name);
  // Removes the object and its children at the end of the frame.
  void remove(GameObject& object);
  std::vector<GameObject*> objects() const;
  // Live components of `type` in creation order.
  std::vector<Component*> components_of(const TypeInfo& type) const;
  template <class T>
  T* find_component() const {
    for (auto& o : objects_)
      if (!o->removal_requested())
        if (T* c = o->get<T>()) return c;
    return nullptr;
  }
  Component* add_component(GameObject& object, std::string_view type_name);

  // --- deferred work
  void invoke(Component& component, std::string_view op, float seconds);
  void start_routine(Component& owner, Routine routine);

  // --- app events (the mixer is silent while paused)
  void pause();
  void resume();

  // --- services
  SettingsStore& store() { return *store_; }
  // Puts `store` in place of the current one, for a host that starts many
  // launches in one process each from a store of its own (the fuzz targets).
  // Call it between launches, after reset_process().
  void replace_store(std::unique_ptr<SettingsStore> store);
  // Saves the store. False when it failed: the writes stay staged, the failure
  // is logged once, the engine tries again every second (at the end of a
  // frame) and store_failing() holds until a save succeeds. Callers decide
  // whether they may go on without the write being durable.
  [[nodiscard]] bool save_store();
  // A save has failed and no later one has succeeded yet: the player is told.
  bool store_failing() const { return store_failing_; }
  const Config& config() const { return config_; }
  // A text as the player sees it drawn: in the chosen language, if any.
  std::string shown_text(std::string_view text) const { return texts_ ? texts_->translate(text) : std::string(text); }
  // What steers the simulation is shown to `tap` (nullptr: to none); see engine_tap.h.
  void set_tap(EngineTap* tap);
  EngineTap* tap() const { return tap_; }
  // Who shows a play again for the panels (nullptr: nobody, the button hides).
  void set_replay_host(ReplayHost* host) { replay_host_ = host; }
  ReplayHost* replay_host() const { return replay_host_; }
  Random& random() { return random_; }             // the game's own draws
  Random& cosmetic_random() { return cosmetic_; }  // looks and sounds only
  Log& log() { return log_; }
  AudioMixer& audio() { return *audio_; }
  WebTransport& web() { return *web_; }
  // The device's local date and time now.
  DateTime local_time() const;
  // The device's internet reachability: the probe, unless overridden.
  Reachability reachability() const;
  void override_reachability(Reachability r) { reachability_override_ = r; }
  Notifications& notifications() { return *notifications_; }
  ReviewFlow& review() { return *services_.review; }
  Leaderboard& leaderboard() { return *services_.leaderboard; }
  AdNetwork& ads() { return *services_.ads; }
  const AdNetwork& ads() const { return *services_.ads; }
  AccountBackend& accounts() { return *services_.accounts; }
  // Hands `link` to the platform's opener; every link opened is also recorded.
  void open_link(const std::string& link);
  const std::vector<std::string>& opened_links() const { return opened_links_; }
  PhysicsWorld& physics() { return *physics_; }
  const PhysicsWorld& physics() const { return *physics_; }
  Tweens& tweens() { return *tweens_; }
  // The UI canvas in canvas units: the reference canvas headless, the
  // window's canvas when a window host sets it.
  Vec2 canvas_size() const { return canvas_size_; }
  void set_canvas_size(Vec2 size) { canvas_size_ = size; }
  // The screen in whole pixels, and the part of it that nothing covers
  // (notches, rounded corners, system bars). Headless: a 720 x 1280 screen, all
  // of it safe. A new screen size makes the whole screen safe; a desktop
  // window is that, and the driver narrows it with set_safe_area.
  Vec2 screen_size() const { return screen_size_; }
  void set_screen_size(Vec2 pixels) {
    screen_size_ = {std::round(pixels.x), std::round(pixels.y)};
    safe_area_ = {0, 0, screen_size_.x, screen_size_.y};
  }
  ScreenRect safe_area() const { return safe_area_; }
  void set_safe_area(ScreenRect area) { safe_area_ = area; }
  const Registry& registry() const { return registry_; }
  // This engine's values of the launch (process_state.h).
  ProcessState& process_state() { return process_state_; }
  const ProcessState& process_state() const { return process_state_; }
  const std::filesystem::path& resources() const { return resources_; }

  // A new launch of the app: every process-wide value back to its initial
  // value, every object and pending piece of work gone, the store kept.
  void reset_process();

  // Runs component code; an exception is logged and counted, never thrown on.
  template <class F>
  void guarded(std::string_view what, F&& fn) {
    guarded(what, {}, std::forward<F>(fn));
  }
  // The same for a name in two parts ("oya" ".update"), joined only when
  // something is thrown: frame steps run this for every component.
  template <class F>
  void guarded(std::string_view what, std::string_view what_more, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      report_error(std::string(what).append(what_more), e.what());
    }
  }
  // Errors raised by component code since the last call.
  std::vector<std::string> take_errors() { return std::exchange(errors_, {}); }

  std::uint64_t next_serial() { return ++serial_; }

 private:
  void retry_store_save();
  friend class SceneBuilder;
  struct Invocation {
    std::weak_ptr<GameObject> owner;
    Component* component;
    const OpInfo* op;
    double due;
    std::uint64_t order;
  };
  struct RunningRoutine;

  const DataFile* scene_file(const std::string& name, std::string& error);
  // Builds scene `name` into `built` without placing it; "" or why it was refused.
  std::string build_scene(const std::string& name, std::vector<std::shared_ptr<GameObject>>& built);
  void replace_scene(std::vector<std::shared_ptr<GameObject>> built, const std::string& name);
  // Adds built objects after the current ones and awakes them; the first of them.
  GameObject* append_and_awake(std::vector<std::shared_ptr<GameObject>> built);
  void mark_removed(GameObject& o);
  void flush_removals();
  // Calls `event` on every component of a shown object.
  void notify_shown(void (Component::*event)(), const char* name);
  void run_invocations();
  void run_routines();
  void report_error(std::string_view what, std::string_view message);

  Registry registry_;
  ProcessState process_state_;
  std::filesystem::path resources_;
  std::optional<FileLock> data_dir_lock_;  // before the store: it goes after it
  std::unique_ptr<SettingsStore> store_;
  Config config_;
  std::shared_ptr<const TextCatalogue> texts_;
  Random random_;
  Random cosmetic_;
  EngineTap* tap_ = nullptr;
  ReplayHost* replay_host_ = nullptr;
  Log log_;
  std::unique_ptr<AudioMixer> audio_;  // before the objects: their sources stop voices as they go
  std::function<double()> unscaled_clock_;
  std::unique_ptr<PhysicsWorld> physics_;  // before the objects: their bodies leave it as they go
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<WebTransport> web_;
  std::function<DateTime()> local_clock_;
  std::function<Reachability()> reachability_;
  std::optional<Reachability> reachability_override_;
  bool open_links_on_desktop_ = false;
  std::function<bool(const Notification&, std::string& error)> show_notification_;
  std::vector<std::string> opened_links_;
  std::unique_ptr<Notifications> notifications_;
  // Before the objects: the placements' ads leave the network as they go.
  EngineServices services_;
  Vec2 canvas_size_{720, 1280};
  Vec2 screen_size_{720, 1280};
  ScreenRect safe_area_{0, 0, 720, 1280};

  std::vector<std::shared_ptr<GameObject>> objects_;  // creation order
  // run_frame's objects with frame steps to take (see there), and its snapshot of them.
  std::vector<GameObject*> stepped_, frame_objects_;
  std::uint64_t stepped_version_ = 0;
  bool stepped_stale_ = true;
  std::map<std::string, std::unique_ptr<DataFile>, std::less<>> scene_cache_;
  std::string active_scene_;
  std::size_t played_at_load_ = 0;
  std::string pending_scene_;
  std::vector<Invocation> invocations_;
  std::vector<RunningRoutine> routines_;
  std::vector<std::string> errors_;
  std::uint64_t serial_ = 0;
  std::uint64_t invocation_order_ = 0;
  std::uint64_t frame_count_ = 0;
  double time_ = 0;
  bool store_failing_ = false;
  double store_retry_at_ = 0;  // frame clock
  double launched_at_ = 0;  // the frame clock at the last new launch
  float delta_time_ = 0;
  int target_frame_rate_ = 60;
};

}  // namespace pm
