/*
 * Turns a component's fields and calls into voices on the engine's mixer. A source takes its mixer
 * id the first time it needs the mixer; until then update() and stop() send nothing. A play looks
 * the clip up by name, starts it at a checked volume, sets the pan and notes the play for the
 * driver. After that, update() passes on volume and pan only when they differ from what was last
 * applied. Whether the main clip is playing is worked out from engine time, without asking the
 * mixer.
 */
#include "audio/audio_source.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "audio/audio_mixer.h"
#include "audio/sound_clip.h"
#include "engine/engine.h"

namespace pm {

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("alt_clip", &AudioSource::alt_clip)
      .field("volume", &AudioSource::volume)
      .field("pan", &AudioSource::pan)
      .field("pan_per_x", &AudioSource::pan_per_x)
      .field("loop", &AudioSource::loop)
      .field("play_on_start", &AudioSource::play_on_start)
      .op("play", &AudioSource::play)
      .op("play_alt", &AudioSource::play_alt)
      .op("stop", &AudioSource::stop);
}

AudioSource::~AudioSource() {
  // The mixer outlives every object (the engine removes them first), and its
  // voices point only at clips it owns, so a fading voice is safe after this.
  if (mixer_) mixer_->stop_source(id_);
}

AudioMixer& AudioSource::mixer() {
  if (!mixer_) {
    mixer_ = &engine().audio();
    id_ = mixer_->new_source();
  }
  return *mixer_;
}

void AudioSource::start() {
  if (play_on_start) play();
}

void AudioSource::update(float) {
  if (!mixer_) return;
  // The bits are compared because a NaN volume is unequal even to itself and would be sent again
  // every frame. checked_volume() stores the new bits, so one change is sent once.
  if (std::bit_cast<std::uint32_t>(volume) != applied_volume_bits_) mixer_->set_source_volume(id_, checked_volume());
  if (const float p = current_pan(); p != applied_pan_) {
    applied_pan_ = p;
    mixer_->set_source_pan(id_, p);
  }
}

float AudioSource::current_pan() const {
  float p = pan + (pan_per_x != 0 ? pan_per_x * object().position().x : 0.0f);
  // A pan that is not finite becomes centre, which also keeps NaN out of the comparison in
  // update(). With pan 0.5, pan_per_x 0.1 and x 8 the sum 1.3 is held at 1.
  return std::isfinite(p) ? std::clamp(p, -1.0f, 1.0f) : 0.0f;
}

float AudioSource::checked_volume() {
  applied_volume_bits_ = std::bit_cast<std::uint32_t>(volume);
  if (std::isfinite(volume) && volume >= 0 && volume <= 1) {
    // Coming back into range arms the report again, so a later bad value is logged too.
    volume_reported_ = false;
    return volume;
  }
  float used = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (!volume_reported_) {
    volume_reported_ = true;
    engine().log().write("AudioSource on '" + object().path() + "': volume " + format_value(volume) +
                         " is outside 0..1; using " + format_value(used));
  }
  return used;
}

const SoundClip* AudioSource::find_clip(std::string_view name) {
  const SoundClip* c = mixer().clips().get(name);
  // reported_clip_ starts as an empty optional, which differs from an empty name, so a source with
  // no clip set is still reported the first time.
  if (!c && name != reported_clip_) {
    reported_clip_ = std::string(name);
    std::string what = name.empty() ? "no clip set" : "no clip named '" + std::string(name) + "'";
    engine().log().write("AudioSource on '" + object().path() + "': " + what + "; nothing played");
  }
  return c;
}

void AudioSource::play() { play_main(clip); }
void AudioSource::play_alt() { play_main(alt_clip); }

void AudioSource::play_main(const std::string& name) {
  const SoundClip* c = find_clip(name);
  if (!c) return;
  // id_ is already assigned here, because find_clip() went through mixer().
  mixer().play_main(id_, *c, checked_volume(), loop);
  applied_pan_ = current_pan();
  mixer().set_source_pan(id_, applied_pan_);
  mixer().note_played({c->name, object().path(), engine().frame_count(), false});
  playing_ = true;
  looping_ = loop;
  started_at_ = engine().time();
  length_ = c->seconds();
}

void AudioSource::stop() {
  if (mixer_) mixer_->stop_main(id_);
  playing_ = false;
}

void AudioSource::play_one_shot(std::string_view clip_name, float volume_scale) {
  const SoundClip* c = find_clip(clip_name);
  if (!c) return;
  AudioMixer& m = mixer();
  const AudioMixer::SourceId on = m.in_ui_action() ? AudioMixer::kUiSource : id_;
  m.play_one_shot(on, *c, checked_volume(), volume_scale);
  // applied_pan_ tracks this source's own id, so a clip sent to the UI voice leaves it and the
  // source's pan alone.
  if (on == id_) {
    applied_pan_ = current_pan();
    m.set_source_pan(id_, applied_pan_);
  }
  mixer().note_played({c->name, object().path(), engine().frame_count(), true});
}

bool AudioSource::is_playing() const {
  if (!playing_) return false;
  if (looping_) return true;
  // A hair of slack: frame times summed in floats land a rounding short of the length.
  return engine().time() < started_at_ + length_ - 1e-6;
}

void register_audio_types(Registry& registry) { registry.add<AudioSource>(); }

}  // namespace pm
