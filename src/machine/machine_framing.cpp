#include "machine/machine_framing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/catalogue.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/mat4.h"
#include "engine/scene_refs.h"
#include "physics/physics.h"
#include "ui/ui.h"
#include "ui/ui_layout.h"

namespace pm::machine {

namespace {

constexpr float kMargin = 0.02f;  // of the frame, kept clear on every side
const Vec3 kCatchBelowHub{0, -0.4f, 0};  // where the close view looks, from the claw's hub

// The frame as clip-space bounds, a margin in from its edges.
struct ClipBox {
  float x0, y0, x1, y1;
};
ClipBox clip_box(const Camera& c) {
  const float mx = kMargin * c.frame_w, my = kMargin * c.frame_h;
  return {2 * (c.frame_x + mx) - 1, 2 * (c.frame_y + my) - 1, 2 * (c.frame_x + c.frame_w - mx) - 1,
          2 * (c.frame_y + c.frame_h - my) - 1};
}

// A prize body free to move, seen: a capsule or boxed prize, not a prop.
bool loose_prize(Component& body) {
  const GameObject& o = body.object();
  return o.shown() && !static_cast<RigidBody&>(body).kinematic &&
         (data::rank_for_tag(o.tag()) || o.tag() == data::kBlankTag);
}

}  // namespace

void MachineFraming::describe(TypeBuilder<MachineFraming>& t) {
  t.field("area", &MachineFraming::area)
      .field("claw", &MachineFraming::claw)
      .field("subject", &MachineFraming::subject)
      .field("fit_pile", &MachineFraming::fit_pile)
      .field("pile_slack", &MachineFraming::pile_slack)
      .field("claw_reach", &MachineFraming::claw_reach)
      .field("travel", &MachineFraming::travel)
      .field("min_distance", &MachineFraming::min_distance)
      .field("close", &MachineFraming::close)
      .field("close_reach", &MachineFraming::close_reach)
      .field("close_pitch", &MachineFraming::close_pitch)
      .field("ease", &MachineFraming::ease)
      .field("halo", &MachineFraming::halo);
}

std::string MachineFraming::check_scene(const BuiltScene&) const {
  if (std::string e = unset_scene_references(*this); !e.empty()) return e;
  if (!area->get<Rect>()) return "'" + area->name() + "' has no Rect to frame the view in";
  if (!object().get<Camera>()) return "no Camera on '" + object().name() + "' to frame";
  if (subject.empty() || subject.size() % 2) return "subject takes boxes as pairs of corners (lowest, highest)";
  if (pile_slack.x < 0 || pile_slack.y < 0 || pile_slack.z < 0) return "pile_slack must not be below 0";
  if (!travel.empty() && travel.size() != 2) return "travel takes one box as a pair of corners (lowest, highest)";
  for (std::size_t i = 0; i < subject.size(); i += 2)
    if (!(subject[i].x < subject[i + 1].x && subject[i].y < subject[i + 1].y && subject[i].z < subject[i + 1].z))
      return "a subject box's first corner must lie below its second on every axis";
  return "";
}

void MachineFraming::start() {
  camera_.reset(object().get<Camera>());
  authored_turn_ = object().local_rotation();
  authored_view_ = camera_->field_of_view;
}

float MachineFraming::fit(const Camera& camera, Vec2 pixels, const Quat& turn, const std::vector<Vec3>& boxes,
                          Vec3& aim) const {
  // In the pivot's space: the turn of the view does not change the fit.
  const Vec3 forward = turn.rotate({0, 0, 1}), right = turn.rotate({1, 0, 0}), up = turn.rotate({0, 1, 0});
  const Mat4 to_lens = projection(camera, pixels);
  const ClipBox frame = clip_box(camera);
  // The subject's bounds on screen, in clip space, from `distance` back.
  auto bounds = [&](float distance, ClipBox& out) {
    const Mat4 to_clip = to_lens * Mat4::view(aim - forward * distance, turn);
    out = {1e9f, 1e9f, -1e9f, -1e9f};
    for (std::size_t box = 0; box + 1 < boxes.size(); box += 2)
      for (int i = 0; i < 8; ++i) {
        const Vec3 &lo = boxes[box], &hi = boxes[box + 1];
        const Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        Vec2 p;
        if (!to_screen(to_clip, corner, {2, 2}, p)) return false;
        out = {std::min(out.x0, p.x - 1), std::min(out.y0, p.y - 1), std::max(out.x1, p.x - 1),
               std::max(out.y1, p.y - 1)};
      }
    return true;
  };
  auto fits = [&](float distance) {
    ClipBox b;
    return bounds(distance, b) && b.x0 >= frame.x0 && b.y0 >= frame.y0 && b.x1 <= frame.x1 && b.y1 <= frame.y1;
  };
  const float lens = camera.lens_zoom / std::tan(camera.field_of_view * 3.14159265f / 360.0f);
  float distance = camera.far_plane / 2;
  // A few rounds: the nearest distance that fits, then the aim moved so the
  // subject sits in the frame's middle (perspective makes its near side larger).
  for (int round = 0; round < 4; ++round) {
    float lo = camera.near_plane, hi = camera.far_plane / 2;
    if (!fits(hi)) return hi;
    for (int step = 0; step < 28; ++step) {
      const float mid = (lo + hi) / 2;
      (fits(mid) ? hi : lo) = mid;
    }
    distance = hi;
    ClipBox b;
    if (!bounds(distance, b)) break;
    const float off_x = (b.x0 + b.x1 - frame.x0 - frame.x1) / 2, off_y = (b.y0 + b.y1 - frame.y0 - frame.y1) / 2;
    const float aspect = pixels.x / std::max(pixels.y, 1.f);
    aim = aim + right * (off_x * distance * aspect / lens) + up * (off_y * distance / lens);
  }
  return distance;
}

GameObject* MachineFraming::carried() const {
  // A prize hanging in the claw, clear above the pile: that is a catch on its
  // way up or home.
  const GameObject* hub = claw.get();
  const TypeInfo* type = engine().registry().find(RigidBody::kTypeName);
  if (!hub || !type) return nullptr;
  const Vec3 at = hub->position();
  GameObject* best = nullptr;
  float nearest = 0.8f;
  for (Component* c : engine().components_of(*type)) {
    if (!loose_prize(*c)) continue;
    GameObject& o = c->object();
    const Vec3 p = o.position(), d = p - at;
    if (p.y < 1.6f || d.y > 0.2f || d.y < -1.4f) continue;
    const float across = std::sqrt(d.x * d.x + d.z * d.z);
    if (across < nearest) {
      nearest = across;
      best = &o;
    }
  }
  return best;
}

std::vector<Vec3> MachineFraming::pile_boxes() const {
  std::vector<Vec3> boxes;
  const TypeInfo* type = engine().registry().find(RigidBody::kTypeName);
  if (!type) return boxes;
  const GameObject* pivot = object().parent();
  for (Component* c : engine().components_of(*type)) {
    if (!loose_prize(*c)) continue;
    const GameObject& o = c->object();
    float r = 0;
    if (const Collider* shape = o.get<Collider>()) {
      const Vec3 k = o.scale(), s{shape->size.x * k.x, shape->size.y * k.y, shape->size.z * k.z};
      r = std::max({s.x, s.y, s.z}) / 2;
    }
    Vec3 p = o.position();
    if (pivot) p = pivot->rotation().conjugate().rotate(p - pivot->position());
    const Vec3 reach = Vec3{r, r, r} + pile_slack;
    boxes.push_back(p - reach);
    boxes.push_back(p + reach);
  }
  return boxes;
}

void MachineFraming::update(float dt) {
  Camera& camera = *camera_;
  const Vec2 pixels = engine().screen_size();
  if (pixels.x <= 0 || pixels.y <= 0) return;
  const Vec2 canvas = engine().canvas_size();
  // Only the free area's own box: laying out the whole overlay every frame
  // would cost more than the machine's physics.
  if (const std::optional<Box> box = laid_out_box(engine(), *area); box && area->shown()) {
    const Box& b = *box;
    if (b.width() > 1 && b.height() > 1 && canvas.x > 0 && canvas.y > 0) {
      camera.frame_x = b.x0 / canvas.x;
      camera.frame_y = b.y0 / canvas.y;
      camera.frame_w = b.width() / canvas.x;
      camera.frame_h = b.height() / canvas.y;
    }
  }

  const Vec3 authored = authored_turn_.to_euler();
  // A widened field of view is shown at the authored angle, through a lens
  // image larger than the screen, and framed as authored.
  camera.lens_zoom = 1;
  if (camera.field_of_view > authored_view_ + 0.5f && authored_view_ > 0 && camera.field_of_view < 179) {
    constexpr float kHalfDegree = 3.14159265f / 360.0f;
    camera.lens_zoom = std::tan(camera.field_of_view * kHalfDegree) / std::tan(authored_view_ * kHalfDegree);
  }
  const Quat& turn = authored_turn_;
  const float nearest = min_distance;
  // Three framings, eased between: at rest the subject and the claw at home;
  // while the claw runs sideways at home's depth, the subject and that row of
  // its travel; once it goes back, the subject and its whole travel, so the
  // view stands still (and is drawn again only where things move) while the
  // claw travels on and drops.
  Vec3 hub;  // the claw, in the pivot's space (which turns about the origin)
  const bool has_claw = claw.get() != nullptr;
  if (has_claw) {
    hub = claw->position();
    if (const GameObject* pivot = object().parent()) hub = pivot->rotation().conjugate().rotate(hub - pivot->position());
    if (!home_known_) {
      home_ = hub;
      home_known_ = true;
    }
  }
  if (fit_pile && !pile_known_) {
    pile_ = pile_boxes();
    pile_known_ = true;
    fit_known_ = false;
  }
  auto framed = [&](const std::vector<Vec3>& extra, Vec3& aim) {
    // The pile, each prize's own box, stands in for the subject's first box.
    std::vector<Vec3> boxes = pile_;
    boxes.insert(boxes.end(), subject.begin() + (pile_.empty() ? 0 : 2), subject.end());
    boxes.insert(boxes.end(), extra.begin(), extra.end());
    Vec3 lo = boxes.front(), hi = boxes.front();
    for (const Vec3& p : boxes) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    aim = (lo + hi) * 0.5f;  // first aimed at the middle of the bounds
    return std::max(fit(camera, pixels, turn, boxes, aim), nearest);
  };
  const std::array<float, 17> key{camera.frame_x, camera.frame_y, camera.frame_w, camera.frame_h, camera.field_of_view,
                                  camera.lens_zoom, pixels.x, pixels.y, turn.x, turn.y, turn.z, turn.w, nearest,
                                  home_.x, home_.y, home_.z, has_claw ? 1.f : 0.f};
  if (!fit_known_ || key != fit_key_) {
    rest_fit_.distance = framed(
        has_claw ? std::vector<Vec3>{home_ - claw_reach, home_ + claw_reach} : std::vector<Vec3>{}, rest_fit_.aim);
    side_fit_ = away_fit_ = rest_fit_;
    if (travel.size() == 2) {
      away_fit_.distance = framed(travel, away_fit_.aim);
      const Vec3 row_lo{travel[0].x, travel[0].y, home_.z - claw_reach.z};
      const Vec3 row_hi{travel[1].x, travel[1].y, home_.z + claw_reach.z};
      side_fit_.distance = framed({row_lo, row_hi}, side_fit_.aim);
    }
    Vec3 at = home_ + kCatchBelowHub;
    close_fit_ = fit(camera, pixels, Quat::from_euler({close_pitch, authored.y, authored.z}),
                     {at - close_reach, at + close_reach}, at);
    fit_key_ = key;
    fit_known_ = true;
  }
  const Vec3 off = hub - home_;
  const bool out = has_claw && dot(off, off) > 0.05f * 0.05f;
  const bool deep = has_claw && std::abs(off.z) > 0.05f;
  const float pace = ease * std::max(dt, 0.f);
  // Each share moves at a steady pace towards 1 or 0 and is eased at both ends
  // (smoothstep), so a framing starts and ends gently.
  auto toward = [pace](float& share, bool on) {
    share = on ? std::min(1.f, share + pace) : std::max(0.f, share - pace);
  };
  auto smooth = [](float share) { return share * share * (3 - 2 * share); };
  toward(away_, out);
  toward(deep_, deep);
  const float a = smooth(away_), d = smooth(deep_);
  const float side = side_fit_.distance + (away_fit_.distance - side_fit_.distance) * d;
  const Vec3 aim_side = side_fit_.aim + (away_fit_.aim - side_fit_.aim) * d;
  fitted_ = rest_fit_.distance + (side - rest_fit_.distance) * a;
  const Vec3 aim = rest_fit_.aim + (aim_side - rest_fit_.aim) * a;

  GameObject* catch_ = carried();
  if (catch_) halo->set_local_position(catch_->position());
  if (halo->active_self() != (catch_ != nullptr)) halo->set_active(catch_ != nullptr);
  toward(closeness_, catch_ || hold_close);
  const float k = smooth(closeness_);
  Vec3 look = aim;
  if (k > 0 && has_claw) look = aim + (hub + kCatchBelowHub - aim) * k;
  const float near = has_claw ? std::min(fitted_ * close, close_fit_) : fitted_ * close;
  const float distance = fitted_ + (near - fitted_) * k;
  // The close view also looks lower, so the catch shows under the housing.
  const Quat seen = k > 0 ? Quat::slerp(turn, Quat::from_euler({close_pitch, authored.y, authored.z}), k) : turn;
  object().set_local_rotation(seen);
  object().set_local_position(look - seen.rotate({0, 0, 1}) * distance);
}

}  // namespace pm::machine
