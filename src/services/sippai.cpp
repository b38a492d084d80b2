#include "services/sippai.h"

#include "engine/engine.h"
#include "engine/scene_refs.h"

namespace pm::services {

void sippai::describe(TypeBuilder<sippai>& t) { t.field("notice", &sippai::notice); }

std::string sippai::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void sippai::start() { notice->set_active(engine().store_failing()); }

void sippai::update(float) {
  const bool failing = engine().store_failing();
  if (notice->active_self() != failing) notice->set_active(failing);
}

}  // namespace pm::services
