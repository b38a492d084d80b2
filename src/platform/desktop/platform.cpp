#include "platform/platform.h"

#include <alsa/asoundlib.h>

namespace pm {

namespace {
// ALSA prints its own complaints (no card, unknown PCM) to stderr.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

const PlatformTraits& platform_traits() {
  static const PlatformTraits desktop{.name = "desktop"};
  return desktop;
}

void quiet_sound_system() { snd_lib_error_set_handler(quiet_alsa); }

}  // namespace pm
