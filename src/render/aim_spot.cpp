/*
 * Each update casts one ray down from the source and shares the outcome between the spot's
 * position and the beam's two end points; without a source both are left untouched.
 */
#include "render/aim_spot.h"

#include "engine/game_object.h"
#include "physics/ray_query.h"
#include "render/render_model.h"

namespace pm {

void AimSpot::describe(TypeBuilder<AimSpot>& t) {
  t.field("source", &AimSpot::source)
      .field("beam", &AimSpot::beam)
      .field("lift", &AimSpot::lift)
      .field("reach", &AimSpot::reach);
}

void AimSpot::update(float) {
  GameObject* from = source.get();
  GameObject& spot = object();
  if (!from) return;
  const auto hit = cast_ray(engine(), from->position(), {0, -1, 0}, reach, from);
  // The lift is added to the height of the hit alone: a hit at y = 1.5 with the default lift puts
  // the spot at 1.52.
  if (hit) spot.set_position(hit->point + Vec3{0, lift, 0});
  // This runs after the move so that the line ends at the new position; on a miss it still follows
  // the source, ending at the old spot.
  if (LineRenderer* line = beam.get()) line->points = {from->position(), spot.position()};
}

}  // namespace pm
