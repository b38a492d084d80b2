// In a file of its own, so that a program that plays no sound (the server's
// replay verifier) links none of ALSA by asking what platform it runs on.
#include <alsa/asoundlib.h>

#include "platform/platform.h"

namespace pm {

namespace {
// ALSA prints its own complaints (no card, unknown PCM) to stderr.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void quiet_sound_system() { snd_lib_error_set_handler(quiet_alsa); }

}  // namespace pm
