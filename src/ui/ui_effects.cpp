/*
 * Animates UI objects from their frame steps: an entrance, an idle loop and a confetti burst. The
 * components share one scheme: awake records the rest state or builds the pieces, then update asks
 * newly_shown whether the object has just come back, restarts or advances the elapsed time and
 * derives the look from it. Entrance and idle poses are computed from the stored rest values, not
 * the current ones, so rounding never builds up; confetti pieces are moved step by step instead.
 * awake has to run before update, which reads what it stored.
 */
#include "ui/ui_effects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace pm {

namespace {

// Same order as the enumerators of ShowStyle, so a name's index equals its enumerator's value;
// kIdleNames does the same for IdleStyle.
constexpr std::array<std::string_view, 3> kStyleNames{"pop", "shake", "drop"};
constexpr std::array<std::string_view, 3> kIdleNames{"breathe", "bob", "pulse"};
constexpr float kPi = 3.14159265f;
constexpr float kGravity = -1500;  // canvas units per second squared

// Runs from 0 at t = 0 to 1 at t = 1, passing above 1 on the way. An overshoot of 0 leaves the
// plain cubic 1 + u³, which never exceeds 1.
float ease_out_back(float t, float overshoot) {
  const float c1 = 1.70158f * overshoot, c3 = c1 + 1;
  const float u = t - 1;
  return 1 + c3 * u * u * u + c1 * u * u;
}

// Four parabolas that meet at height 1, the floor contacts, at t = 1/d, 2/d and 2.5/d. At 2/d, for
// example, the second arc gives 0.25 + 0.75 = 1. Changing one arc's centre or top alone makes the
// motion jump.
float ease_out_bounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  auto arc = [&](float at, float top) { const float u = t - at / d; return n * u * u + top; };
  if (t < 2 / d) return arc(1.5f, 0.75f);
  if (t < 2.5f / d) return arc(2.25f, 0.9375f);
  return arc(2.625f, 0.984375f);
}

// A cheerful palette: the game's pink, gold, mint, sky, lilac and white.
constexpr std::array<Color, 6> kConfettiColors{{{0.88f, 0.38f, 0.49f, 1},
                                                {0.97f, 0.79f, 0.28f, 1},
                                                {0.45f, 0.83f, 0.69f, 1},
                                                {0.42f, 0.7f, 0.95f, 1},
                                                {0.72f, 0.6f, 0.92f, 1},
                                                {1, 1, 1, 1}}};

// Whether a component's frame step is the first since its object was shown.
bool newly_shown(const Engine& engine, std::uint64_t& last_frame) {
  const std::uint64_t now = engine.frame_count();
  // A gap in the frame numbers means steps were missed while hidden: last stepped in frame 10, an
  // object stepping again in 13 is fresh, in 11 it is not. Zero means never stepped, or a replay
  // was asked for.
  const bool fresh = last_frame == 0 || now > last_frame + 1;
  last_frame = now;
  return fresh;
}

}  // namespace

// The argument's value is ignored; its type alone picks the overload.
std::span<const std::string_view> enum_names(ShowStyle) { return kStyleNames; }
std::span<const std::string_view> enum_names(IdleStyle) { return kIdleNames; }

void ShowEffect::describe(TypeBuilder<ShowEffect>& t) {
  t.field("style", &ShowEffect::style).field("duration", &ShowEffect::duration).field("strength", &ShowEffect::strength);
}

void ShowEffect::awake() {
  rest_position_ = object().local_position();
  rest_scale_ = object().local_scale();
  pose(0);
}

void ShowEffect::update(float dt) {
  if (newly_shown(engine(), last_frame_)) {
    // The first step shows time 0 and leaves out its dt, so the entrance begins at its very first
    // pose.
    elapsed_ = 0;
  } else {
    elapsed_ += dt;
  }
  // Past the end t stays at 1, where each style gives exactly the rest pose. A duration of zero or
  // less goes straight there.
  pose(duration > 0 ? std::clamp(elapsed_ / duration, 0.f, 1.f) : 1);
}

// Writes both position and scale on each step, even after the entrance has ended, so a change made
// to either elsewhere is overwritten by the rest values taken in awake.
void ShowEffect::pose(float t) {
  Vec3 position = rest_position_;
  Vec3 scale = rest_scale_;
  switch (style) {
    case ShowStyle::pop: {
      // Starts at 35% of the rest size, since the easing is 0 at t = 0, and ends at 0.35 + 0.65 =
      // 1.
      const float k = 0.35f + 0.65f * ease_out_back(t, strength);
      scale = {rest_scale_.x * k, rest_scale_.y * k, rest_scale_.z};
      break;
    }
    case ShowStyle::shake:
      // Three full swings (6π) whose reach shrinks linearly to nothing; at strength 1 they stay
      // within 40 units.
      position.x += 40 * strength * std::sin(t * kPi * 6) * (1 - t);
      break;
    case ShowStyle::drop:
      position.y += 40 * strength * (1 - ease_out_bounce(t));
      break;
  }
  object().set_local_position(position);
  object().set_local_scale(scale);
}

void IdleMotion::describe(TypeBuilder<IdleMotion>& t) {
  t.field("style", &IdleMotion::style)
      .field("period", &IdleMotion::period)
      .field("amount", &IdleMotion::amount)
      .field("phase", &IdleMotion::phase);
}

void IdleMotion::awake() {
  rest_position_ = object().local_position();
  rest_scale_ = object().local_scale();
  if (style == IdleStyle::pulse) {
    // Its own texts, pictures and fills and those of its children.
    std::vector<GameObject*> todo{&object()};
    // Walks the subtree with a stack and keeps pointers into the components' colours, so those
    // components must live as long as this one updates. Children added later are not picked up.
    while (!todo.empty()) {
      GameObject* o = todo.back();
      todo.pop_back();
      if (auto* t = o->get<Text>()) tints_.push_back({&t->color, t->color.a});
      if (auto* i = o->get<Image>()) tints_.push_back({&i->color, i->color.a});
      if (auto* p = o->get<Panel>()) tints_.push_back({&p->color, p->color.a});
      for (GameObject* c : o->children()) todo.push_back(c);
    }
  }
}

void IdleMotion::update(float dt) {
  if (newly_shown(engine(), last_frame_)) {
    elapsed_ = 0;
  } else {
    elapsed_ += dt;
  }
  pose();
}

void IdleMotion::pose() {
  const float turns = period > 0 ? elapsed_ / period + phase : 0;
  // Keeping just the fraction of a turn holds the angle below a full circle however long the loop
  // runs. With period 2, elapsed 2.5 and phase 0.25, turns is 1.5 and the angle π: wave is 0 and
  // swell 1.
  const float angle = 2 * kPi * (turns - std::floor(turns));
  const float wave = std::sin(angle);                 // -1 .. 1, 0 at rest
  const float swell = 0.5f * (1 - std::cos(angle));  // 0 .. 1, 0 at rest
  switch (style) {
    case IdleStyle::breathe: {
      const float k = 1 + amount * swell;
      object().set_local_scale({rest_scale_.x * k, rest_scale_.y * k, rest_scale_.z});
      break;
    }
    case IdleStyle::bob:
      object().set_local_position(rest_position_ + Vec3{0, amount * wave, 0});
      break;
    case IdleStyle::pulse: {
      const float k = 1 - amount * swell;
      // Scales the stored opacity, not the current one, which would fade further each frame. Red,
      // green and blue are left alone.
      for (Tint& t : tints_) t.color->a = t.alpha * k;
      break;
    }
  }
}

void Confetti::describe(TypeBuilder<Confetti>& t) {
  t.field("pieces", &Confetti::pieces)
      .field("amount", &Confetti::amount)
      .field("duration", &Confetti::duration)
      .field("speed", &Confetti::speed);
}

void Confetti::awake() {
  // The pool is built once with at most 200 pieces, all inactive until burst throws them; a
  // negative count gives none.
  const int n = std::clamp(pieces, 0, 200);
  for (int i = 0; i < n; ++i) {
    GameObject* piece = engine().create_object(object().name() + " piece");
    auto* rect = static_cast<Rect*>(engine().add_component(*piece, "Rect"));
    rect->size = {14, 22};
    auto* panel = static_cast<Panel*>(engine().add_component(*piece, "Panel"));
    panel->radius = 3;
    piece->set_parent(&object(), false);
    piece->set_active(false);
    Piece p;
    p.object.reset(piece);
    pieces_.push_back(p);
  }
}

void Confetti::burst() {
  Random& r = engine().cosmetic_random();
  const int n = std::clamp(amount, 0, static_cast<int>(pieces_.size()));
  for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) {
    Piece& p = pieces_[static_cast<std::size_t>(i)];
    if (!p.object) continue;
    // Pieces beyond the amount are switched off too, so none from an earlier burst stays in view.
    p.object->set_active(i < n);
    if (i >= n) continue;
    // Between 20 and 160 degrees the sine is positive, so each thrown piece starts upwards;
    // gravity then pulls it back.
    const float angle = (static_cast<float>(r.range(20, 160)) / 180.f) * kPi;
    const float v = speed * static_cast<float>(r.range(45, 100)) / 100.f;
    p.velocity = {std::cos(angle) * v, std::sin(angle) * v};
    p.spin = static_cast<float>(r.range(6, 16));
    p.phase = static_cast<float>(r.range(0, 628)) / 100.f;
    p.color = kConfettiColors[static_cast<std::size_t>(r.range(0, static_cast<int>(kConfettiColors.size()) - 1))];
    p.object->set_local_position({0, 0, 0});
  }
}

void Confetti::update(float dt) {
  if (newly_shown(engine(), last_frame_)) {
    elapsed_ = 0;
    burst();
  } else {
    elapsed_ += dt;
  }
  // Opaque until the last 0.4 seconds: with a duration of 1.6, fade is 1 up to 1.2, 0.5 at 1.4 and
  // 0 at 1.6.
  const float fade = std::clamp((duration - elapsed_) / 0.4f, 0.f, 1.f);
  for (Piece& p : pieces_) {
    if (!p.object || !p.object->active_self()) continue;
    if (elapsed_ >= duration) {
      p.object->set_active(false);
      continue;
    }
    p.velocity.y += kGravity * 0.45f * dt;
    // The cap at 1 lets a very long frame stop the sideways motion but never reverse it. A dt of
    // 0.02 keeps 97% of the speed.
    p.velocity.x *= 1 - std::min(1.5f * dt, 1.f);  // air slows the sideways throw
    Vec3 at = p.object->local_position();
    at.x += p.velocity.x * dt;
    at.y += p.velocity.y * dt;
    p.object->set_local_position(at);
    // A flat piece turning over: it narrows and widens.
    p.object->set_local_scale({std::cos(p.phase + elapsed_ * p.spin), 1, 1});
    if (auto* panel = p.object->get<Panel>()) panel->color = {p.color.r, p.color.g, p.color.b, fade};
  }
}

}  // namespace pm
