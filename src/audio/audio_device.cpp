#include "audio/audio_device.h"

#include <SDL.h>

#include <cstring>

#include "audio/audio_mixer.h"
#include "engine/log.h"
#include "platform/platform.h"

namespace pm {

namespace {
std::string reason(const char* why) { return why && *why ? why : "unknown reason"; }
void report_silent(Log& log, const char* why) { log.write("no audio device (" + reason(why) + "): running silent"); }

constexpr std::uint64_t kRetryMs = 3000;
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(AudioMixer& mixer, Log& log) {
  quiet_sound_system();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    report_silent(log, SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<AudioDevice> device(new AudioDevice(mixer, log));
  if (auto opened = device->open_default(); !opened) {
    report_silent(log, opened.reason().c_str());
    device.reset();
  }
  return device;
}

Result<> AudioDevice::open_default() {
  SDL_AudioSpec want{};
  want.freq = mixer_.rate();
  want.format = AUDIO_F32SYS;
  want.channels = AudioMixer::kChannels;
  want.samples = kBufferFrames;
  want.callback = &AudioDevice::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The rate may change (SDL's own conversion between rates is poor in the
  // versions we build on); format and channels may not, SDL converts those.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) return Refusal{reason(SDL_GetError())};
  device_ = id;
  rate_ = have.freq;
  // The callback has not run yet: the clips can be remade without a gap.
  mixer_.set_rate(have.freq);
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver ? driver : "";
  SDL_PauseAudioDevice(id, 0);
  return {};
}

bool AudioDevice::keep_alive() {
  if (device_ && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return true;
  const std::uint64_t now = SDL_GetTicks64();
  if (device_) {
    // Gone for good (unplugged, or the server went away): SDL will not bring it back.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    log_.write("audio device lost: opening the default one");
  } else if (now < retry_at_ms_) {
    return false;
  }
  auto opened = open_default();
  if (opened) {
    log_.write("audio device: " + driver_ + " at " + std::to_string(rate_) + " Hz");
    return true;
  }
  if (retry_at_ms_ == 0) report_silent(log_, opened.reason().c_str());
  retry_at_ms_ = now + kRetryMs;
  return false;
}

AudioDevice::~AudioDevice() {
  // Closing waits for a callback in progress, so the mixer is free afterwards.
  if (device_) SDL_CloseAudioDevice(device_);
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
