// Frames the machine for the part of the screen the overlay leaves free.
// The free area is an authored layout element (below the top row, above the
// controls, inside the safe area and clear of the banner's strip); every
// frame its box becomes the camera's frame, and the camera is moved along its
// own authored direction (its pitch) until the subject, boxes in the view
// pivot's space holding the pile and the chute, with the claw at home (at
// rest) or the claw's whole travel (once it leaves home), just fits in it
// at the camera's current field of view. A widened field of view (SABUN, on
// a wide layout) is shown at the authored angle all the same: the lens's image
// is drawn larger than the screen (the camera's `lens_zoom`), so a wide layout
// keeps the authored look, pitch and nearest distance. The view pivot keeps
// turning
// the camera around the machine; the machine itself never moves.
//
// While the claw carries a prize up and home, the view eases closer to the
// claw and lower, and a glow (an authored halo) rides on the prize; the view
// eases back once it is let go. Looks only: nothing here changes a play.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "render/render_model.h"

namespace pm::machine {

class MachineFraming : public Component {
 public:
  static constexpr const char* kTypeName = "MachineFraming";
  static void describe(TypeBuilder<MachineFraming>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void start() override;
  void update(float dt) override;

  Ref<GameObject> area;  // the free area of the screen: a layout element
  Ref<GameObject> claw;  // followed while it carries a prize
  // The subject: boxes in the pivot's space, each as its lowest and its
  // highest corner, one after the other (the pile's floor and the chute).
  // At rest a box this far round the claw at home on every side joins it;
  // once the claw leaves home, the box of its whole travel does instead.
  std::vector<Vec3> subject{{-2.5f, 0, -2.5f}, {2.5f, 1.4f, 2.5f}};
  // A pile that stays where it lies (capsules, not prizes on a turning
  // platform) is framed by its prizes where they lie at the start, which
  // stand in for the subject's first box: the pile fills the frame, not the
  // floor round it.
  bool fit_pile = false;
  // Room kept round each prize of the pile on every side: a platform that
  // slides carries its prizes this far from where they lie at the start.
  Vec3 pile_slack;
  Vec3 claw_reach{0.5f, 0.5f, 0.5f};
  std::vector<Vec3> travel;
  // The nearest the framed view comes: a wide field of view would otherwise
  // bring the camera so near that the cabinet's front edges fill the screen.
  float min_distance = 8;
  float close = 0.55f;   // the close view's distance, as a share of the framed one, at most
  // ... and no further than this box round the catch just fills the frame,
  // so a frame with room to spare (a tablet's) comes in as close as a
  // phone's, and the pile far below drops off the screen rather than
  // lying under the controls.
  Vec3 close_reach{0.8f, 1.0f, 0.8f};
  float close_pitch = 32;  // degrees down in the close view: under the claw's housing, at the catch
  float ease = 1.5f;     // the close view comes and goes in 1/ease seconds
  Ref<GameObject> halo;  // shown on a carried prize, hidden otherwise
  // A play shown again keeps the close view all through.
  bool hold_close = false;

  // Where the framing left things last frame, for tests and figures.
  float fitted_distance() const { return fitted_; }
  float closeness() const { return closeness_; }

 private:
  // The camera's distance back from `aim` at which the subject fits the frame.
  float fit(const Camera& camera, Vec2 pixels, const Quat& turn, const std::vector<Vec3>& boxes, Vec3& aim) const;
  GameObject* carried() const;
  std::vector<Vec3> pile_boxes() const;  // each prize's bounds, in the pivot's space

  // The last fits and what they were made for: the same screen, frame,
  // lens, pitch and claw home give the same fit, so it is not searched again.
  struct Fitted {
    float distance = 0;
    Vec3 aim;
  };
  std::array<float, 17> fit_key_{};
  bool fit_known_ = false;
  Fitted rest_fit_, side_fit_, away_fit_;
  float close_fit_ = 0;

  Ref<Camera> camera_;
  Quat authored_turn_;  // the camera's own pitch, as the scene sets it
  float authored_view_ = 0;  // and its field of view
  float fitted_ = 0, closeness_ = 0, away_ = 0, deep_ = 0;
  Vec3 home_;  // the claw at the scene's start, in the pivot's space
  bool home_known_ = false;
  std::vector<Vec3> pile_;  // the pile's boxes at the start
  bool pile_known_ = false;
};

}  // namespace pm::machine
