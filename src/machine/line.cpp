/*
 * Looks the line object up by name on each update and copies the two ends' positions into its
 * renderer's first two points, logging once when no such renderer is found.
 */
#include "machine/line.h"

#include "engine/scene_refs.h"
#include "engine/engine.h"
#include "render/render_model.h"

namespace pm::machine {

void Line::describe(TypeBuilder<Line>& t) { t.field("omori1", &Line::omori1).field("omori2", &Line::omori2); }

std::string Line::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void Line::update(float) {
  GameObject* holder = engine().find(kLineObject);
  LineRenderer* line = holder ? holder->get<LineRenderer>() : nullptr;
  // Without the line there is nothing to draw; the rest of the scene plays on.
  if (!line) {
    if (!reported_)
      engine().log().write(std::string("Line: no shown object '") + kLineObject +
                           "' with a LineRenderer; the line is not drawn");
    reported_ = true;
    return;
  }
  // Grows a shorter list so both writes below stay in bounds; points after the second keep their
  // values.
  if (line->points.size() < 2) line->points.resize(2);
  line->points[0] = omori1->position();
  line->points[1] = omori2->position();
}

}  // namespace pm::machine
