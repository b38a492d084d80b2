// The mixer: a fixed table of voices, each a clip playing for one sound source
// (its main clip, or a one-shot over it), summed to interleaved stereo.
//
// Two threads use it. The main thread starts, stops and re-levels voices; the
// audio thread calls mix() and streams them at the real sample rate. One mutex
// guards the voice table; each side holds it only for a short pass over the
// table, and mix() neither allocates nor frees. Voices point at clips owned by
// the mixer's library, so nothing a voice reads can go away under it.
//
// Whether a source "is playing" is not the mixer's business: sources follow
// the engine's frame clock, so headless runs repeat exactly. With no device
// pulling, voices never finish; the table then takes the oldest voice for a
// new one, so it never grows.
//
// A stop, a replaced main clip or a volume change ramps over a few
// milliseconds instead of jumping, so no change clicks.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "audio/sound_clip.h"
#include "audio/sound_library.h"

namespace pm {

// One clip started by a source, as the scenario driver reads it back.
struct PlayedClip {
  std::string clip;
  std::string source;  // the object's path
  std::uint64_t frame = 0;
  bool one_shot = false;
};

class AudioMixer {
 public:
  using SourceId = std::uint64_t;
  static constexpr int kChannels = 2;
  static constexpr int kVoices = 32;
  // Frames over which a level change (and a stop) is spread.
  static constexpr int kRampFrames = 256;

  explicit AudioMixer(int rate = kAudioRate) : clips_(rate), rate_(rate) {}
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int rate() const { return rate_; }
  ClipLibrary& clips() { return clips_; }

  // --- main thread
  SourceId new_source() { return ++last_source_; }
  // Starts `clip` as the source's main clip; a main clip it had fades out.
  void play_main(SourceId source, const SoundClip& clip, float volume, bool loop);
  // Starts `clip` once over whatever the source plays, at volume * scale (capped at 1).
  void play_one_shot(SourceId source, const SoundClip& clip, float volume, float scale);
  // Fades out the source's main clip; its one-shots play on.
  void stop_main(SourceId source);
  // Fades out every voice of the source.
  void stop_source(SourceId source);
  // The source's volume, for its main clip and its one-shots alike.
  void set_source_volume(SourceId source, float volume);
  // Clamped to 0..1; a value that is not a number is refused (false) and changes nothing.
  bool set_master_volume(float volume);
  float master_volume() const { return master_.load(std::memory_order_relaxed); }
  // The player's own level and mute, over the master volume; kept across
  // launches by the settings, never reset by the game.
  bool set_player_volume(float volume);
  float player_volume() const { return player_.load(std::memory_order_relaxed); }
  void set_muted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool muted() const { return muted_.load(std::memory_order_relaxed); }
  // While paused, mix() gives silence and no voice moves on.
  void pause() { paused_.store(true, std::memory_order_relaxed); }
  void resume() { paused_.store(false, std::memory_order_relaxed); }
  bool paused() const { return paused_.load(std::memory_order_relaxed); }
  // Voices in the table, fading ones included.
  int voice_count() const;
  int voice_count(SourceId source) const;

  // Clips started, oldest first, for the scenario driver; the caller clears it.
  // A long session keeps only the most recent few thousand.
  void note_played(PlayedClip played);
  const std::vector<PlayedClip>& played() const { return played_; }
  void clear_played() { played_.clear(); }

  // --- audio thread
  // Writes `frames` frames of interleaved stereo, each sample within [-1, 1].
  void mix(float* out, int frames);

 private:
  struct Voice {
    const SoundClip* clip = nullptr;  // nullptr: a free slot
    SourceId source = 0;
    bool main = false;
    bool loop = false;
    bool ending = false;  // fading out, then freed
    std::size_t position = 0;
    float scale = 1;   // a one-shot's level relative to the source's volume
    float gain = 0;    // now
    float target = 0;  // where gain ramps to
    std::uint64_t order = 0;
  };

  // A slot for a new voice; takes the least needed one when the table is full. Under lock_.
  Voice& free_slot();
  void start(SourceId source, const SoundClip& clip, float volume, float scale, bool main, bool loop);
  static float level(float v);
  void mix_voice(Voice& v, float* out, int frames);

  ClipLibrary clips_;
  int rate_;
  SourceId last_source_ = 0;
  std::uint64_t last_order_ = 0;
  mutable std::mutex lock_;
  std::array<Voice, kVoices> voices_{};
  std::atomic<float> master_{1.0f};
  std::atomic<float> player_{1.0f};
  std::atomic<bool> muted_{false};
  std::atomic<bool> paused_{false};
  std::vector<PlayedClip> played_;
};

}  // namespace pm
