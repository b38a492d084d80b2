// Sound output: an SDL audio device (float stereo, about 1024 frames a
// buffer) whose callback pulls from a mixer on SDL's audio thread. The device
// runs at the rate the output offers (48 kHz asked for; 44.1 kHz is common),
// and the mixer and its clips are made at that rate, so nothing resamples
// between the mixer and the speaker.
//
// Without a device (no sound card, no server, an unknown SDL_AUDIODRIVER)
// open() writes one line to the log and answers nullptr: the game runs silent
// and nothing else changes, since sources follow the frame clock anyway.
// A device that goes away (headphones unplugged) is replaced by the default
// one at the next keep_alive(). Close the device (destroy it) before its
// mixer: the callback reads the mixer until the destructor returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"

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

  // Once a frame, on the main thread: when the device in use has stopped for
  // good, opens the default one in its place (retrying every few seconds
  // while there is none). False while the game runs silent.
  bool keep_alive();

  const std::string& driver() const { return driver_; }
  int rate() const { return rate_; }
  // How many buffers the device has asked for so far.
  std::uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }

 private:
  AudioDevice(AudioMixer& mixer, Log& log) : mixer_(mixer), log_(log) {}
  static void fill(void* self, std::uint8_t* stream, int bytes);
  // Opens the default output and starts it; refused when there is none.
  Result<> open_default();

  AudioMixer& mixer_;
  Log& log_;
  std::uint32_t device_ = 0;
  std::string driver_;
  int rate_ = 0;
  std::uint64_t retry_at_ms_ = 0;
  std::atomic<std::uint64_t> callbacks_{0};
};

}  // namespace pm
