#include "content/register.h"

#include "audio/sound_library.h"
#include "content/picture_recipes.h"
#include "content/sound_recipes.h"
#include "render/picture_library.h"

namespace pm::content {

// The tables hold distinct names (the content tests check it), so nothing is refused.
void add_pictures(PictureLibrary& library) {
  for (auto recipes : {pictures::prize_recipes(), pictures::machine_recipes(), pictures::cabinet_recipes(),
                       pictures::ui_recipes()})
    library.add_recipes(recipes);
}

void add_sounds(ClipLibrary& library) {
  library.add_recipes(clip_recipes());
  library.set_ui_click("click", 1);
}

}  // namespace pm::content
