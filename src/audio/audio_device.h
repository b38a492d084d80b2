// Sound output: an SDL audio device (48 kHz float stereo, about 1024 frames a
// buffer) whose callback pulls from a mixer on SDL's audio thread.
//
// Without a device (no sound card, no server, an unknown SDL_AUDIODRIVER)
// open() writes one line to the log and answers nullptr: the game runs silent
// and nothing else changes, since sources follow the frame clock anyway.
// Close the device (destroy it) before its mixer: the callback reads the mixer
// until the destructor returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace pm {

class AudioMixer;
class Log;

class AudioDevice {
 public:
  static constexpr int kBufferFrames = 1024;

  static std::unique_ptr<AudioDevice> open(AudioMixer& mixer, Log& log);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  const std::string& driver() const { return driver_; }
  // How many buffers the device has asked for so far.
  std::uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }

 private:
  explicit AudioDevice(AudioMixer& mixer) : mixer_(mixer) {}
  static void fill(void* self, std::uint8_t* stream, int bytes);

  AudioMixer& mixer_;
  std::uint32_t device_ = 0;
  std::string driver_;
  std::atomic<std::uint64_t> callbacks_{0};
};

}  // namespace pm
