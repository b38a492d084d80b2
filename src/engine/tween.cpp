#include "engine/tween.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/owned.h"

namespace pm {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Frame times are floats: a duration counts as reached within this much.
constexpr double kTimeSlack = 1e-6;
constexpr std::array<std::string_view, 6> kEaseNames = {"linear",      "in_quad",     "out_quad",
                                                        "in_out_quad", "in_out_sine", "in_out_smooth"};

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
}  // namespace

TweenDone::TweenDone(Component& owner, std::function<void()> step)
    : owner(owner.object().weak_from_this()), what(owner.type().name + " tween completion"), step(std::move(step)) {}

TweenDone::TweenDone(GameObject& owner, std::function<void()> step)
    : owner(owner.weak_from_this()), step(std::move(step)) {}

std::span<const std::string_view> enum_names(Ease) { return kEaseNames; }

float ease(Ease e, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Ease::linear:
      return t;
    case Ease::in_quad:
      return t * t;
    case Ease::out_quad:
      return t * (2 - t);
    case Ease::in_out_quad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::in_out_sine:
      return (1 - std::cos(kPi * t)) / 2;
    case Ease::in_out_smooth:
      return t * t * t * (t * (6 * t - 15) + 10);
  }
  return t;
}

struct Tweens::Tween {
  enum class Kind { move, rotate };
  Id id = 0;
  Kind kind = Kind::move;
  std::weak_ptr<GameObject> object;
  Space space = Space::world;
  Ease curve = kDefaultEase;
  float seconds = 0;
  double elapsed = 0;  // summed frame times; double so that 90 steps of 1/60 make 1.5
  Vec3 target;  // a position, or Euler angles for a turn
  bool begun = false;
  Vec3 from_position;
  Quat from_rotation, to_rotation;
  TweenDone on_complete;  // with a step, it stops when the step's owner goes
  bool done = false;  // completed, killed or dropped: swept after the pass

  // The step's owner is gone or going (until the step has run).
  bool owner_gone() const { return on_complete.step && gone_or_going(on_complete.owner); }
  // Puts the object at fraction u (already eased) of the way.
  void apply(GameObject& o, float u) const {
    if (kind == Kind::move) {
      Vec3 p = lerp(from_position, target, u);
      if (space == Space::world) o.set_position(p);
      else o.set_local_position(p);
      return;
    }
    Quat q = Quat::slerp(from_rotation, to_rotation, u);
    if (space == Space::world) o.set_rotation(q);
    else o.set_local_rotation(q);
  }

  void land(GameObject& o) const {
    if (kind == Kind::move) {
      if (space == Space::world) o.set_position(target);
      else o.set_local_position(target);
    } else if (space == Space::world) {
      o.set_rotation(to_rotation);
    } else {
      o.set_local_angles(target);  // keeps the angles as given, not as read back
    }
  }
};

Tweens::Tweens(Engine& engine) : engine_(engine) {}
Tweens::~Tweens() = default;

Tweens::Id Tweens::start(std::unique_ptr<Tween> t, const char* what) {
  if (!is_finite(t->target)) {
    engine_.log().write(std::string("tween: ") + what + " of '" + t->object.lock()->path() +
                        "' has a target that is not a number; not started");
    return 0;
  }
  t->id = ++next_id_;
  Id id = t->id;
  tweens_.push_back(std::move(t));
  return id;
}

Tweens::Id Tweens::move(GameObject& object, const Vec3& target, float seconds, Space space,
                        TweenDone on_complete, Ease e) {
  auto t = std::make_unique<Tween>();
  t->kind = Tween::Kind::move;
  t->object = object.weak_from_this();
  t->target = target;
  t->seconds = seconds;
  t->space = space;
  t->curve = e;
  t->on_complete = std::move(on_complete);
  return start(std::move(t), "move");
}

Tweens::Id Tweens::rotate(GameObject& object, const Vec3& degrees, float seconds, Space space,
                          TweenDone on_complete, Ease e) {
  auto t = std::make_unique<Tween>();
  t->kind = Tween::Kind::rotate;
  t->object = object.weak_from_this();
  t->target = degrees;
  t->to_rotation = Quat::from_euler(degrees);
  t->seconds = seconds;
  t->space = space;
  t->curve = e;
  t->on_complete = std::move(on_complete);
  return start(std::move(t), "rotation");
}

void Tweens::kill(Id id) {
  for (auto& t : tweens_)
    if (t->id == id) t->done = true;
  sweep();
}

void Tweens::kill_all(const GameObject& object) {
  for (auto& t : tweens_)
    if (t->object.lock().get() == &object) t->done = true;
  sweep();
}

void Tweens::advance(float dt) {
  if (advancing_) return;  // a completion step cannot advance the pass it runs in
  advancing_ = true;
  // Tweens started by completion steps are appended past `count` and wait.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween& t = *tweens_[i];  // owned by pointer: stays put while the list grows
    if (t.done) continue;
    auto o = t.object.lock();
    if (!o || o->removal_requested() || t.owner_gone()) {
      t.done = true;
      continue;
    }
    if (!t.begun) {
      t.begun = true;
      t.from_position = t.space == Space::world ? o->position() : o->local_position();
      t.from_rotation = t.space == Space::world ? o->rotation() : o->local_rotation();
    }
    t.elapsed += dt;
    if (t.seconds > 0 && t.elapsed + kTimeSlack < t.seconds) {
      t.apply(*o, ease(t.curve, static_cast<float>(t.elapsed / t.seconds)));
      continue;
    }
    t.land(*o);
    t.done = true;
    if (auto step = std::move(t.on_complete.step)) engine_.guarded(t.on_complete.what, step);
  }
  advancing_ = false;
  sweep();
}

void Tweens::sweep() {
  if (advancing_) return;
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->done; });
}

void Tweens::clear() {
  for (auto& t : tweens_) t->done = true;
  sweep();
}

std::size_t Tweens::running() const {
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) {
    return !t->done && !gone_or_going(t->object) && !t->owner_gone();
  }));
}

}  // namespace pm
