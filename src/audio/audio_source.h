// A sound source on an object: one main clip (`play`, `stop`) and any number
// of one-shots laid over it (`play_one_shot`). `stop` ends the main clip only;
// one-shots play out, as a click or a chime should even when the loop under
// it stops. Removing the object ends all of its voices.
//
// Whether the source is playing follows the engine's frame clock: a clip that
// is not a loop plays for its length of frame time from the frame it started,
// whatever the audio device does, so headless runs and tests repeat exactly.
// One-shots do not count as playing.
//
// `loop` and `clip` are read when play() is called; `volume` and the pan are
// followed every frame (main clip and one-shots alike). A one-shot started
// while a control handles its click plays on the mixer's UI voice instead,
// at the level it started with, so removing the object does not cut it. A hidden object's source keeps
// sounding. A clip name no clip has, or a volume outside 0..1, is written to
// the log once per source (and per name) and never stops the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/registry.h"

namespace pm {

class AudioMixer;
struct SoundClip;

struct AudioSource : Component {
  static constexpr const char* kTypeName = "AudioSource";
  static void describe(TypeBuilder<AudioSource>& t);

  std::string clip;
  // A second main clip, for a source that sounds two ways (a motor lowering
  // and lifting); `play_alt` plays it as `play` plays `clip`.
  std::string alt_clip;
  float volume = 1;  // 0..1
  // Where it sounds between the speakers, -1 left to 1 right: `pan`, plus
  // `pan_per_x` for each unit of the object's world x (a sound that follows
  // something across the screen), kept within -1..1.
  float pan = 0;
  float pan_per_x = 0;
  bool loop = false;
  bool play_on_start = false;

  ~AudioSource() override;
  void start() override;
  void update(float dt) override;

  // (Re)starts `clip` from its beginning as the main clip.
  void play();
  void play_alt();
  void stop();
  // Plays `clip_name` once at volume * volume_scale (clamped to 0..1) over the main clip.
  void play_one_shot(std::string_view clip_name, float volume_scale = 1);
  // The main clip is sounding in frame time.
  bool is_playing() const;

 private:
  AudioMixer& mixer();
  void play_main(const std::string& name);
  const SoundClip* find_clip(std::string_view name);
  // `volume` clamped to 0..1, reporting once a value outside it.
  float checked_volume();
  float current_pan() const;

  AudioMixer* mixer_ = nullptr;
  std::uint64_t id_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  double started_at_ = 0;
  double length_ = 0;
  std::uint32_t applied_volume_bits_ = 0;
  float applied_pan_ = 0;
  bool volume_reported_ = false;
  std::optional<std::string> reported_clip_;  // the last clip name found wanting
};

// Adds the audio component types (AudioSource) to a registry.
void register_audio_types(Registry& registry);

}  // namespace pm
