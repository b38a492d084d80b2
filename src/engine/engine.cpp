#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>

#include "audio/audio_mixer.h"
#include "device/device.h"
#include "device/notifications.h"
#include "device/web.h"
#include "engine/datafile.h"
#include "engine/owned.h"
#include "engine/routine.h"
#include "engine/scene_builder.h"
#include "engine/scene_file.h"
#include "engine/engine_tap.h"
#include "engine/tween.h"
#include "physics/physics_world.h"
#include "storage/settings_store.h"

namespace pm {

namespace {
constexpr double kStoreRetrySeconds = 1;
}  // namespace

struct Engine::RunningRoutine {
  std::weak_ptr<GameObject> owner;
  std::string what;
  Routine routine;
  std::uint64_t started_frame;
};

EngineSetup::EngineSetup() = default;
EngineSetup::~EngineSetup() = default;
EngineSetup::EngineSetup(EngineSetup&&) noexcept = default;

Engine& Component::engine() const { return object_->engine(); }

void Component::invoke(std::string_view op, float seconds) { engine().invoke(*this, op, seconds); }

Engine::Engine(Registry registry, EngineSetup setup)
    : registry_(std::move(registry)),
      resources_(std::move(setup.resources)),
      data_dir_lock_(std::move(setup.data_dir_lock)),
      store_(std::move(setup.store)),
      config_(std::move(setup.config)),
      random_(setup.seed),
      cosmetic_(setup.seed ^ 0x5eedc0de5eedc0deull),
      audio_(std::make_unique<AudioMixer>()),
      unscaled_clock_(std::move(setup.unscaled_clock)),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      tweens_(std::make_unique<Tweens>(*this)),
      web_(setup.web ? std::move(setup.web) : std::make_unique<ScriptedWeb>()),
      local_clock_(std::move(setup.local_clock)),
      reachability_(std::move(setup.reachability)),
      open_links_on_desktop_(setup.open_links_on_desktop),
      show_notification_(std::move(setup.show_notification)) {
  log_.set_echo(setup.echo_log);
  texts_ = std::move(setup.texts);
  auto in_data_dir = [&](const char* file) {
    return setup.data_dir.empty() ? std::filesystem::path() : setup.data_dir / file;
  };
  notifications_ = std::make_unique<Notifications>(in_data_dir("notifications.json"), &log_);
  if (!setup.services)
    throw std::invalid_argument("the engine was given no services: its host builds them (EngineSetup::services)");
  services_ = setup.services(*this, setup);
  const char* missing = !services_.ads           ? "ad network"
                        : !services_.accounts    ? "accounts"
                        : !services_.leaderboard ? "leaderboard"
                        : !services_.review      ? "review flow"
                                                 : nullptr;
  if (missing) throw std::invalid_argument(std::string("the engine was given no ") + missing);
}

DateTime headless_epoch() {
  static const DateTime epoch = *DateTime::from_civil({2026, 1, 1, 12, 0, 0, 0});
  return epoch;
}

Engine::~Engine() {
  notifications_->flush();
  // Routines, invocations and tweens point into components and objects: drop them first.
  routines_.clear();
  invocations_.clear();
  tweens_->clear();
  objects_.clear();
  physics_.reset();
  // Last adopted, first gone; the accounts join their worker before the log goes.
  while (!services_.owned.empty()) services_.owned.pop_back();
}

double Engine::unscaled_time() const { return unscaled_clock_ ? unscaled_clock_() : time_ - launched_at_; }

DateTime Engine::local_time() const {
  if (local_clock_) return local_clock_();
  return headless_epoch().plus({static_cast<std::int64_t>(std::llround(time_ * 1e6))});
}

Reachability Engine::reachability() const {
  if (reachability_override_) return *reachability_override_;
  return reachability_ ? reachability_() : Reachability::lan;
}

void Engine::open_link(const std::string& link) {
  opened_links_.push_back(link);
  log_.write("open link: " + link);
  if (!open_links_on_desktop_) return;
  std::string error;
  if (!open_link_on_desktop(link, error)) log_.write("open link failed: " + error);
}

// ---------------------------------------------------------------- scenes

const DataFile* Engine::scene_file(const std::string& name, std::string& error) {
  if (auto it = scene_cache_.find(name); it != scene_cache_.end()) return it->second.get();
  DataFile file;
  if (!read_scene_file(resources_ / "scenes", name, file, error)) return nullptr;
  return scene_cache_.emplace(name, std::make_unique<DataFile>(std::move(file))).first->second.get();
}

std::string Engine::build_scene(const std::string& name, std::vector<std::shared_ptr<GameObject>>& built) {
  std::string error;
  const DataFile* file = scene_file(name, error);
  if (!file) return error;
  SceneBuilder builder(*this, *file, name);
  return builder.build(built, error) ? "" : error;
}

std::string Engine::load_scene_now(const std::string& name) {
  std::vector<std::shared_ptr<GameObject>> built;
  if (std::string error = build_scene(name, built); !error.empty()) return error;
  replace_scene(std::move(built), name);
  return "";
}

std::string Engine::add_scene(const std::string& name, GameObject** root) {
  if (root) *root = nullptr;
  std::vector<std::shared_ptr<GameObject>> built;
  if (std::string error = build_scene(name, built); !error.empty()) return error;
  GameObject* first = append_and_awake(std::move(built));
  if (root) *root = first;
  return "";
}

void Engine::replace_scene(std::vector<std::shared_ptr<GameObject>> built, const std::string& name) {
  if (tap_) tap_->scene_replacing(name);
  for (auto& o : objects_) {
    GameObject* top = o.get();
    while (top->parent()) top = top->parent();
    if (!top->keeps_across_loads()) o->request_removal();
  }
  flush_removals();
  // Each scene simulates in a fresh world, so a scene plays the same however
  // many scenes came before it.
  physics_->reset();
  pending_scene_.clear();
  active_scene_ = name;
  played_at_load_ = audio_->played().size();
  append_and_awake(std::move(built));
}

namespace {

// Synthesises now every clip a text field of the new objects names, so that
// a clip's first play (a claw's first drop) costs its frame nothing.
void prepare_clips(ClipLibrary& clips, std::span<const std::shared_ptr<GameObject>> objects) {
  for (const auto& o : objects)
    for (const auto& c : o->components())
      for (const FieldInfo& f : c->type().fields)
        if (f.text && f.authored && f.get)
          if (auto name = f.get(c.get(), -1); name && !name->empty() && clips.has_recipe(*name)) clips.prepare(*name);
}

}  // namespace

GameObject* Engine::append_and_awake(std::vector<std::shared_ptr<GameObject>> built) {
  std::size_t first_new = objects_.size();
  prepare_clips(audio_->clips(), built);
  for (auto& o : built) objects_.push_back(std::move(o));
  // Awake may create objects; those are awoken by add_component, not here.
  std::size_t end = objects_.size();
  for (std::size_t i = first_new; i < end; ++i)
    each_component(*objects_[i], [&, o = objects_[i].get()](Component& c) {
      if (!o->removal_requested()) guarded(c.type().name, ".awake", [&] { c.awake(); });
    });
  return first_new < end ? objects_[first_new].get() : nullptr;
}

// ---------------------------------------------------------------- frames

void Engine::set_tap(EngineTap* tap) {
  tap_ = tap;
  if (tap) random_.observe([tap](int value) { tap->drawn(value); });
  else random_.observe({});
}

void Engine::run_frame(float dt) {
  if (tap_) tap_->frame_starting(dt);
  delta_time_ = dt;
  ++frame_count_;
  // The objects with frame steps to take: a component not started yet, or
  // one whose type has an update. Most of a scene (meshes, colliders, bodies)
  // has neither, so the list is made again only when an object gained
  // components, went, or had its last component started.
  if (stepped_stale_ || stepped_version_ != GameObject::structure_version()) {
    stepped_stale_ = false;
    stepped_version_ = GameObject::structure_version();
    stepped_.clear();
    for (auto& o : objects_)
      if (o->unstarted_ > 0 || o->updates_) stepped_.push_back(o.get());
  }
  // Objects made during this frame wait for the next one.
  std::vector<GameObject*> snapshot = std::move(frame_objects_);
  snapshot.assign(stepped_.begin(), stepped_.end());

  for (GameObject* o : snapshot) {
    if (o->unstarted_ == 0) continue;
    each_component(*o, [&](Component& c) {
      // A start step may hide or remove its own object: the rest then wait.
      if (c.started_ || o->removal_requested() || !o->shown()) return;
      c.started_ = true;
      if (--o->unstarted_ == 0) stepped_stale_ = true;
      // Types that keep the empty start or update are passed over.
      if (c.type().starts) guarded(c.type().name, ".start", [&] { c.start(); });
    });
  }

  physics_->advance(dt);

  for (GameObject* o : snapshot) {
    if (!o->updates_ || o->removal_requested() || !o->shown()) continue;
    each_component(*o, [&](Component& c) {
      if (c.type().updates && c.started_ && !o->removal_requested() && o->shown())
        guarded(c.type().name, ".update", [&] { c.update(dt); });
    });
  }
  frame_objects_ = std::move(snapshot);
  tweens_->advance(dt);

  time_ += dt;
  run_invocations();
  web_->poll();
  for (auto& service : services_.owned) service->poll();
  run_routines();

  notifications_->deliver_due(local_time(), [this](const Notification& n) {
    std::string error;
    if (show_notification_ && !show_notification_(n, error))
      log_.write("notification '" + n.text + "' not shown: " + error);
  });
  notifications_->flush();
  retry_store_save();
  flush_removals();
  if (!pending_scene_.empty()) {
    std::string name = std::move(pending_scene_);
    pending_scene_.clear();
    if (std::string error = load_scene_now(name); !error.empty()) report_error("scene change to " + name, error);
  }
}

void Engine::run_invocations() {
  // Only calls that are due and were asked for before this pass run now.
  std::vector<Invocation> due;
  auto keep = std::partition(invocations_.begin(), invocations_.end(),
                             [&](const Invocation& i) { return i.due > time_ + 1e-9; });
  due.assign(std::make_move_iterator(keep), std::make_move_iterator(invocations_.end()));
  invocations_.erase(keep, invocations_.end());
  std::sort(due.begin(), due.end(), [](const Invocation& a, const Invocation& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& i : due) {
    if (gone_or_going(i.owner)) continue;
    guarded(i.component->type().name, "." + i.op->name, [&] { i.op->call(*i.component); });
  }
}

void Engine::run_routines() {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    const RunningRoutine& rr = routines_[i];
    // A routine started during this frame (this pass included) waits at least until the next one.
    if (gone_or_going(rr.owner) || rr.started_frame == frame_count_ || rr.routine.done() || !rr.routine.ready()) continue;
    // Resuming may start new routines and grow the vector: move the routine out first.
    Routine r = std::move(routines_[i].routine);
    std::string what = routines_[i].what;
    guarded(what, [&] { r.resume(); });
    routines_[i].routine = std::move(r);
  }
  std::erase_if(routines_, [](const RunningRoutine& r) { return gone_or_going(r.owner) || r.routine.done(); });
}

// ---------------------------------------------------------------- objects

GameObject* Engine::find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->removal_requested() && o->name() == name && o->shown()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::find_all(std::string_view name) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->removal_requested() && o->name() == name) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Engine::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_) out.push_back(o.get());
  return out;
}

std::vector<Component*> Engine::components_of(const TypeInfo& type) const {
  std::vector<Component*> out;
  for (auto& o : objects_) {
    if (o->removal_requested()) continue;
    for (auto& c : o->components())
      if (&c->type() == &type) out.push_back(c.get());
  }
  return out;
}

GameObject* Engine::create_object(std::string name) {
  objects_.push_back(std::make_shared<GameObject>(*this, std::move(name), next_serial()));
  return objects_.back().get();
}

Component* Engine::add_component(GameObject& object, std::string_view type_name) {
  const TypeInfo* type = registry_.find(type_name);
  if (!type) return nullptr;
  Component* c = object.add_component(type->create(), *type);
  guarded(type->name, ".awake", [&] { c->awake(); });
  return c;
}

void Engine::mark_removed(GameObject& o) {
  o.request_removal();
  for (GameObject* child : o.children()) mark_removed(*child);
}

void Engine::remove(GameObject& object) { mark_removed(object); }

void Engine::flush_removals() {
  bool any = std::any_of(objects_.begin(), objects_.end(), [](auto& o) { return o->removal_requested(); });
  if (!any) return;
  // A child of a removed object goes with it.
  for (auto& o : objects_)
    if (o->removal_requested()) mark_removed(*o);
  for (auto& o : objects_)
    if (o->removal_requested()) {
      o->detach_from_parent();
      for (GameObject* child : o->children_) child->parent_ = nullptr;
      o->children_.clear();
    }
  // Work of the objects that go ends first: a routine's locals may point at their components.
  std::erase_if(invocations_, [](const Invocation& i) { return gone_or_going(i.owner); });
  std::erase_if(routines_, [](const RunningRoutine& r) { return gone_or_going(r.owner); });
  auto mid = std::stable_partition(objects_.begin(), objects_.end(), [](auto& o) { return !o->removal_requested(); });
  stepped_stale_ = true;  // it may hold some of them
  objects_.erase(mid, objects_.end());  // components are destroyed here, after nothing points at them
}

// ---------------------------------------------------------------- deferred work

void Engine::invoke(Component& component, std::string_view op, float seconds) {
  const OpInfo* info = component.type().op(op);
  if (!info) {
    log_.write("invoke: " + component.type().name + " has no operation '" + std::string(op) + "'");
    return;
  }
  invocations_.push_back({component.object().weak_from_this(), &component, info, time_ + seconds, ++invocation_order_});
}

void Engine::start_routine(Component& owner, Routine routine) {
  std::string what = owner.type().name + " routine";
  guarded(what, [&] { routine.rethrow_if_failed(); });
  if (routine.done()) return;
  routines_.push_back({owner.object().weak_from_this(), std::move(what), std::move(routine), frame_count_});
}

// ---------------------------------------------------------------- app events

void Engine::notify_shown(void (Component::*event)(), const char* name) {
  for (GameObject* o : objects())
    each_component(*o, [&](Component& c) {
      if (!o->removal_requested() && o->shown()) guarded(c.type().name, name, [&] { (c.*event)(); });
    });
}

void Engine::pause() {
  audio_->pause();
  notify_shown(&Component::on_pause, ".on_pause");
}

void Engine::resume() {
  audio_->resume();
  notify_shown(&Component::on_resume, ".on_resume");
}

void Engine::reset_process() {
  routines_.clear();
  invocations_.clear();
  tweens_->clear();
  for (auto& o : objects_) o->request_removal();
  flush_removals();
  pending_scene_.clear();
  active_scene_.clear();
  launched_at_ = time_;
  process_state_.reset();
  for (auto& service : services_.owned) service->new_launch();
  // A new launch starts at full volume with nothing heard yet; the removed
  // objects' sources have already stopped their voices.
  audio_->stop_source(AudioMixer::kUiSource);
  audio_->set_master_volume(1);
  audio_->resume();
  audio_->clear_played();
  played_at_load_ = 0;
}

void Engine::forget_scene_files() { scene_cache_.clear(); }

void Engine::replace_store(std::unique_ptr<SettingsStore> store) {
  store_ = std::move(store);
  store_failing_ = false;
}

bool Engine::save_store() {
  std::string error;
  if (store_->save(&error)) {
    if (store_failing_) log_.write("settings store saved again");
    store_failing_ = false;
    return true;
  }
  // Logged when it starts failing, not at every retry of the same fault.
  if (!store_failing_) log_.write("settings store not saved: " + error + "; retrying every second");
  store_failing_ = true;
  store_retry_at_ = time_ + kStoreRetrySeconds;
  return false;
}

void Engine::retry_store_save() {
  if (!store_failing_ || time_ < store_retry_at_) return;
  if (!store_->has_unsaved()) {  // what was staged has since been taken back
    store_failing_ = false;
    return;
  }
  (void)save_store();  // a failure sets the next try
}

void Engine::report_error(std::string_view what, std::string_view message) {
  std::string line = "error in " + std::string(what) + ": " + std::string(message);
  log_.write(line);
  errors_.push_back(std::move(line));
}

}  // namespace pm
