#include "audio/audio_device.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <alsa/asoundlib.h>
#endif

#include <cstring>

#include "audio/audio_mixer.h"
#include "engine/log.h"

namespace pm {

namespace {
#ifndef __EMSCRIPTEN__
// ALSA prints its own complaints (no card, unknown PCM) to stderr; the one
// line below already says the game runs silent.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
#endif

void report_silent(Log& log, const char* why) {
  log.write(std::string("no audio device (") + (why && *why ? why : "unknown reason") + "): running silent");
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(AudioMixer& mixer, Log& log) {
#ifndef __EMSCRIPTEN__
  snd_lib_error_set_handler(quiet_alsa);
#endif
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    report_silent(log, SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<AudioDevice> device(new AudioDevice(mixer));
  SDL_AudioSpec want{};
  want.freq = mixer.rate();
  want.format = AUDIO_F32SYS;
  want.channels = AudioMixer::kChannels;
  want.samples = kBufferFrames;
  want.callback = &AudioDevice::fill;
  want.userdata = device.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    report_silent(log, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  device->device_ = id;
  const char* driver = SDL_GetCurrentAudioDriver();
  device->driver_ = driver ? driver : "";
  SDL_PauseAudioDevice(id, 0);
  return device;
}

AudioDevice::~AudioDevice() {
  // Closing waits for a callback in progress, so the mixer is free afterwards.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::fill(void* self, std::uint8_t* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
  device->mixer_.mix(reinterpret_cast<float*>(stream), frames);
  // A stray tail shorter than one frame stays silent.
  int used = frames * static_cast<int>(sizeof(float) * AudioMixer::kChannels);
  if (used < bytes) std::memset(stream + used, 0, static_cast<std::size_t>(bytes - used));
  device->callbacks_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace pm
