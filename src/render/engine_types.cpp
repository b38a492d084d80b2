// Every component type the engine itself provides, registered in one place so
// a host (the game, a test, a benchmark) gets them all with one call.
#include "render/engine_types.h"

#include "audio/audio_source.h"
#include "engine/animator.h"
#include "physics/physics.h"
#include "render/render_model.h"
#include "ui/ranking_panel.h"
#include "ui/review_dialog.h"
#include "ui/ui.h"
#include "ui/ui_effects.h"

namespace pm {

void register_engine_types(Registry& registry) {
  registry.add<Rect>();
  registry.add<Text>();
  registry.add<Image>();
  registry.add<Panel>();
  registry.add<Button>();
  registry.add<Toggle>();
  registry.add<TextInput>();
  registry.add<SceneLink>();
  registry.add<PanelSwitch>();
  registry.add<FitSize>();
  registry.add<DisabledLook>();
  registry.add<ShowEffect>();
  registry.add<Confetti>();
  registry.add<IdleMotion>();
  register_render_types(registry);
  register_audio_types(registry);
  register_physics_types(registry);
  register_animation_types(registry);
  registry.add<ReviewDialog>();
  registry.add<RankingPanel>();
}

}  // namespace pm
