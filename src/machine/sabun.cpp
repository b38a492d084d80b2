/*
 * Measures the horizontal gap between two laid-out elements each frame and widens the camera once
 * it is large enough. check_scene proves the parts exist, start looks them up once, and update
 * uses them unchecked.
 */
#include "machine/sabun.h"

#include "engine/scene_refs.h"
#include "ui/ui_layout.h"

namespace pm::machine {

void SABUN::describe(TypeBuilder<SABUN>& t) {
  t.field("sabu1", &SABUN::sabu1)
      .field("sabu2", &SABUN::sabu2)
      .state("rectTransform1", &SABUN::rectTransform1)
      .state("rectTransform2", &SABUN::rectTransform2)
      .state("cam", &SABUN::cam);
}

std::string SABUN::check_scene(const BuiltScene&) const {
  if (std::string e = unset_scene_references(*this); !e.empty()) return e;
  for (const GameObject* o : {sabu1.get(), sabu2.get()})
    if (!o->get<Rect>()) return "'" + o->name() + "' has no Rect to measure";
  if (!object().get<Camera>()) return "no Camera on '" + object().name() + "' to widen";
  return "";
}

void SABUN::start() {
  rectTransform1.reset(sabu1->get<Rect>());
  rectTransform2.reset(sabu2->get<Rect>());
  cam.reset(object().get<Camera>());
}

void SABUN::update(float) {
  // A missing position leaves the view alone. The gap is signed: x of 100 and 130 gives 30 and
  // widens, 130 and 100 gives -30 and does not.
  const auto x1 = laid_out_local_position(engine(), rectTransform1->object());
  const auto x2 = laid_out_local_position(engine(), rectTransform2->object());
  // Nothing narrows the view again: a scene load starts from the authored camera.
  if (x1 && x2 && x2->x - x1->x >= kWideGap) cam->field_of_view = kWideView;
}

}  // namespace pm::machine
