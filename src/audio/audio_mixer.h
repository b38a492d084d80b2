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
// The mix has an order of importance: while a result sting plays, the
// machine's mechanical sounds step back by about 8 dB; the master stage ends
// in a limiter with a soft knee, so a loud moment is bent under the ceiling
// (about -1.4 dBFS) instead of being clipped, and anything under the knee
// passes untouched. A stop, a replaced main clip, a volume or pan change, a
// pause and a resume all ramp over a few milliseconds instead of jumping, so
// no change clicks.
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
  // Seconds over which a pause fades out and a resume fades in.
  static constexpr float kPauseSeconds = 0.005f;
  // The limiter: peaks under the knee pass as they are; above it they bend
  // towards the ceiling and never reach it.
  static constexpr float kKnee = 0.7f;
  static constexpr float kCeiling = 0.85f;
  // The level of mechanical sounds while a sting plays.
  static constexpr float kDucked = 0.4f;

  explicit AudioMixer(int rate = kAudioRate);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int rate() const { return rate_; }
  ClipLibrary& clips() { return clips_; }
  // Moves the output to `rate`: every clip is made again at that rate and
  // every voice keeps its place in time. For a device that offers another rate.
  void set_rate(int rate);

  // --- main thread
  SourceId new_source() { return ++last_source_; }
  // The UI's own voice: no object owns it, so no scene change ends what it plays.
  static constexpr SourceId kUiSource = ~SourceId{0};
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
  // Where the source sits between the speakers: -1 left, 0 centre, 1 right.
  void set_source_pan(SourceId source, float pan);
  // Clamped to 0..1; a value that is not a number is refused (false) and changes nothing.
  bool set_master_volume(float volume);
  float master_volume() const { return master_.load(std::memory_order_relaxed); }
  // The player's own volume and mute, on top of the master volume (which the
  // game sets); the same rules as set_master_volume.
  bool set_player_volume(float volume);
  float player_volume() const { return player_.load(std::memory_order_relaxed); }
  void set_muted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool muted() const { return muted_.load(std::memory_order_relaxed); }
  // What the output is multiplied by: master x player, or 0 when muted.
  float output_volume() const { return muted() ? 0.0f : master_volume() * player_volume(); }
  // While paused, mix() fades to silence and then no voice moves on.
  void pause() { paused_.store(true, std::memory_order_relaxed); }
  void resume() { paused_.store(false, std::memory_order_relaxed); }
  bool paused() const { return paused_.load(std::memory_order_relaxed); }
  // Voices in the table, fading ones included.
  int voice_count() const;
  int voice_count(SourceId source) const;

  // A control handling its click: one-shots started meanwhile play on the UI
  // voice, so a click that changes the scene is not cut. When the click
  // started nothing, end_ui_action plays the library's UI click for it.
  void begin_ui_action() { ++ui_actions_; }
  void end_ui_action(const std::string& control, std::uint64_t frame, bool acts);
  bool in_ui_action() const { return ui_actions_ > 0; }

  // Clips started, oldest first, for the scenario driver; the caller clears it.
  // A long session keeps only the most recent few thousand.
  void note_played(PlayedClip played);
  const std::vector<PlayedClip>& played() const { return played_; }
  void clear_played() { played_.clear(); }
  // Every clip ever noted, however many were let go.
  std::uint64_t plays_noted() const { return plays_noted_; }

  // --- audio thread
  // Writes `frames` frames of interleaved stereo, each sample within the ceiling.
  void mix(float* out, int frames);

 private:
  struct Voice {
    const SoundClip* clip = nullptr;  // nullptr: a free slot
    SourceId source = 0;
    bool main = false;
    bool loop = false;
    bool ending = false;  // fading out, then freed
    std::size_t position = 0;  // in frames
    float scale = 1;   // a one-shot's level relative to the source's volume
    float gain = 0;    // now
    float target = 0;  // where gain ramps to
    float pan = 0;
    float pan_target = 0;
    std::uint64_t order = 0;
  };
  static constexpr int kChunk = 256;

  // A slot for a new voice; takes the least needed one when the table is full. Under lock_.
  Voice& free_slot();
  void start(SourceId source, const SoundClip& clip, float volume, float scale, bool main, bool loop);
  static float level(float v);
  float pan_of(SourceId source) const;
  void mix_voice(Voice& v, float* out, int frames);
  // One pass of at most kChunk frames.
  void mix_chunk(float* out, int frames);
  // The limiter's gain for a frame whose larger side is `peak`.
  float limited(float peak, float hold);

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
  std::uint64_t plays_noted_ = 0;
  int ui_actions_ = 0;

  // The audio thread's own state.
  std::array<float, kChunk * kChannels> machine_bus_{};  // mechanical voices, ducked under stings
  std::array<float, kChunk * kChannels> main_bus_{};     // everything else
  float out_gain_ = 1;    // output_volume(), ramped
  float run_gain_ = 1;    // 0 while paused, ramped
  float duck_ = 1;        // kDucked while a sting plays, ramped
  float limit_cut_ = 0;   // how far under unity the limiter holds the output now
  bool was_sounding_ = false;
  // Per-frame steps, set from the rate (under lock_).
  float pause_step_ = 0, duck_down_ = 0, duck_up_ = 0, limit_hold_ = 0;
};

}  // namespace pm
