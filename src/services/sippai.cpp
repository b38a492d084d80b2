#include "services/sippai.h"

#include "engine/engine.h"
#include "engine/scene_refs.h"

namespace pm::services {

void sippai::describe(TypeBuilder<sippai>& t) { t.field("notice", &sippai::notice); }

std::string sippai::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

// From the first frame on (it runs right after the start steps).
void sippai::update(float) { notice->set_active(engine().store_failing()); }

}  // namespace pm::services
