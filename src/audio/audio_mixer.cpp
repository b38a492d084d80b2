/*
 * Mixes playing clips into interleaved stereo float frames. Control calls change voices under
 * `lock_`: they fill slots or set targets for gain and pan, which the mixing side then approaches
 * frame by frame. mix() splits a request into chunks, and mix_chunk() adds each voice to one of
 * two buses, ducks the mechanical bus while a sting plays, then applies volume, pause fade and
 * limiter. A stopped voice keeps its slot until mix_voice() has faded it out, so stopping takes
 * effect only as mixing goes on.
 */
#include "audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {
// A scale may exceed 1; negative and non-finite ones become 0.
float share(float scale) { return std::isfinite(scale) ? std::max(scale, 0.0f) : 0.0f; }
// Moves one step without overshooting the target, with separate step sizes for falling and rising.
float toward(float now, float target, float down, float up) {
  return now > target ? std::max(target, now - down) : std::min(target, now + up);
}
}  // namespace

AudioMixer::AudioMixer(int rate) : clips_(rate > 0 ? rate : kAudioRate), rate_(clips_.rate()) {
  const int r = rate_;
  // Zeroed so that set_rate() does not return early on an equal rate and leave the step sizes
  // unset.
  rate_ = 0;
  set_rate(r);
}

void AudioMixer::set_rate(int rate) {
  if (rate <= 0 || rate == rate_) return;
  std::lock_guard hold(lock_);
  const double moved = rate_ > 0 ? static_cast<double>(rate) / rate_ : 1;
  // The clips change first, because the voice positions below are clamped to the clips' new
  // lengths. Going from 48000 to 44100 Hz, a voice at frame 48000 moves to frame 44100 and so
  // keeps its moment in the sound.
  clips_.set_rate(rate);
  for (Voice& v : voices_)
    if (v.clip) v.position = std::min(v.clip->frames(), static_cast<std::size_t>(static_cast<double>(v.position) * moved));
  rate_ = rate;
  const auto per_second = static_cast<float>(rate);
  pause_step_ = 1 / (kPauseSeconds * per_second);
  duck_down_ = (1 - kDucked) / (0.03f * per_second);  // steps back in 30 ms
  duck_up_ = (1 - kDucked) / (0.4f * per_second);     // and comes back over 400 ms
  limit_hold_ = std::exp(-1 / (0.08f * per_second));  // lets go with an 80 ms time constant
}

float AudioMixer::level(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Call with `lock_` held. It never refuses: with every slot taken, the best-ranked voice is
// overwritten and cut off without a fade.
AudioMixer::Voice& AudioMixer::free_slot() {
  Voice* best = nullptr;
  // Rank: a free slot, then a fading voice, then a one-shot, then anything; the oldest within a rank.
  auto rank = [](const Voice& v) { return !v.clip ? 0 : v.ending ? 1 : !v.main ? 2 : 3; };
  for (Voice& v : voices_)
    if (!best || rank(v) < rank(*best) || (rank(v) == rank(*best) && v.order < best->order)) best = &v;
  return *best;
}

float AudioMixer::pan_of(SourceId source) const {
  for (const Voice& v : voices_)
    if (v.clip && v.source == source && !v.ending) return v.pan_target;
  return 0;
}

void AudioMixer::start(SourceId source, const SoundClip& clip, float volume, float scale, bool main, bool loop) {
  // An empty clip changes nothing, so a main clip already playing goes on. mix_voice() relies on
  // this check, since it reads a sample right after looping back to 0.
  if (clip.samples.empty()) return;
  std::lock_guard hold(lock_);
  // Read before the old main voice is marked as ending, because pan_of() skips ending voices and
  // the new clip would otherwise lose the source's pan.
  const float pan = pan_of(source);
  if (main)
    for (Voice& v : voices_)
      if (v.clip && v.source == source && v.main) {
        v.main = false;
        v.ending = true;
        v.target = 0;
      }
  Voice& v = free_slot();
  // Volume 0.5 with scale 3 gives 1.5, held to 1. The scale is stored in the voice so that
  // set_source_volume() can apply it again to a new volume.
  float gain = level(level(volume) * share(scale));
  v = Voice{&clip, source, main, loop, false, 0, share(scale), gain, gain, pan, pan, ++last_order_};
}

void AudioMixer::play_main(SourceId source, const SoundClip& clip, float volume, bool loop) {
  start(source, clip, volume, 1, true, loop);
}

// One-shots leave the source's other voices alone, so several can overlap.
void AudioMixer::play_one_shot(SourceId source, const SoundClip& clip, float volume, float scale) {
  start(source, clip, volume, scale, false, false);
}

void AudioMixer::stop_main(SourceId source) {
  std::lock_guard hold(lock_);
  for (Voice& v : voices_)
    if (v.clip && v.source == source && v.main) {
      v.main = false;
      v.ending = true;
      v.target = 0;
    }
}

void AudioMixer::stop_source(SourceId source) {
  std::lock_guard hold(lock_);
  for (Voice& v : voices_)
    if (v.clip && v.source == source) {
      v.ending = true;
      v.target = 0;
    }
}

// Ending voices are skipped: a new target above 0 would stop their fade from reaching 0 and
// freeing the slot.
void AudioMixer::set_source_volume(SourceId source, float volume) {
  std::lock_guard hold(lock_);
  for (Voice& v : voices_)
    if (v.clip && v.source == source && !v.ending) v.target = level(level(volume) * v.scale);
}

// Reaches only voices already playing; a later one copies the pan through pan_of() while such a
// voice lasts. A pan of 0.5 halves the left side and leaves the right at full gain.
void AudioMixer::set_source_pan(SourceId source, float pan) {
  const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  std::lock_guard hold(lock_);
  for (Voice& v : voices_)
    if (v.clip && v.source == source && !v.ending) v.pan_target = p;
}

bool AudioMixer::set_master_volume(float volume) {
  // Only NaN is refused; infinities clamp to 0 or 1.
  if (std::isnan(volume)) return false;
  master_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
  return true;
}

bool AudioMixer::set_player_volume(float volume) {
  if (std::isnan(volume)) return false;
  player_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
  return true;
}

// Voices still fading out are counted too.
int AudioMixer::voice_count() const {
  std::lock_guard hold(lock_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

int AudioMixer::voice_count(SourceId source) const {
  std::lock_guard hold(lock_);
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.clip && v.source == source; }));
}

void AudioMixer::end_ui_action(const std::string& control, std::uint64_t frame, bool acts) {
  // The count drops even when the control did nothing and no click follows.
  if (ui_actions_ > 0) --ui_actions_;
  if (!acts) return;
  const SoundClip* click = clips_.ui_click();
  if (!click) return;
  play_one_shot(kUiSource, *click, clips_.ui_click_volume(), 1);
  note_played({click->name, control, frame, true});
}

void AudioMixer::note_played(PlayedClip played) {
  constexpr std::size_t kKeep = 4096;
  // Drops the older half at once, so the costly shift comes once in 2048 notes. `plays_noted_`
  // keeps counting past what is dropped.
  if (played_.size() >= kKeep) played_.erase(played_.begin(), played_.begin() + kKeep / 2);
  played_.push_back(std::move(played));
  ++plays_noted_;
}

// Adds to `out` rather than overwriting it, and frees the slot by clearing `clip`. Needs `lock_`
// held.
void AudioMixer::mix_voice(Voice& v, float* out, int frames) {
  const std::vector<float>& s = v.clip->samples;
  const std::size_t length = v.clip->frames();
  const bool stereo = v.clip->channels == 2;
  const float step = 1.0f / kRampFrames;
  for (int f = 0; f < frames; ++f) {
    if (v.position >= length) {
      if (!v.loop) {
        v.clip = nullptr;
        return;
      }
      v.position = 0;
    }
    if (v.gain != v.target) v.gain += std::clamp(v.target - v.gain, -step, step);
    if (v.pan != v.pan_target) v.pan += std::clamp(v.pan_target - v.pan, -step, step);
    if (v.ending && v.gain <= 0) {
      v.clip = nullptr;
      return;
    }
    // A balance that leaves the centre at full level on both sides.
    const float left = v.gain * std::min(1.0f, 1 - v.pan), right = v.gain * std::min(1.0f, 1 + v.pan);
    const std::size_t at = stereo ? 2 * v.position : v.position;
    const float l = s[at], r = stereo ? s[at + 1] : l;
    ++v.position;
    out[2 * f] += l * left;
    out[2 * f + 1] += r * right;
  }
}

// The gain that takes a peak of `peak` to where the knee puts it, held and
// let go slowly, so a loud moment is turned down as a whole rather than bent
// wave by wave.
float AudioMixer::limited(float peak, float hold) {
  float want = 1;
  if (peak > kKnee) {
    const float room = kCeiling - kKnee;
    // tanh stays within 1, so the result approaches kCeiling without passing it: a peak one `room`
    // above the knee lands about 0.76 of `room` above it.
    want = (kKnee + room * std::tanh((peak - kKnee) / room)) / peak;
  }
  // Kept as the reduction, 1 - gain: it decays towards zero without the
  // rounding that stalls a gain just short of 1.
  limit_cut_ *= hold;
  if (limit_cut_ < 1e-6f) limit_cut_ = 0;
  // A larger cut applies at once, and only the release is slow: a cut of 0.2 is down to about 0.07
  // after 80 ms of quiet.
  limit_cut_ = std::max(limit_cut_, 1 - want);
  return 1 - limit_cut_;
}

// Takes at most kChunk frames, as mix() ensures.
void AudioMixer::mix_chunk(float* out, int frames) {
  const std::size_t n = static_cast<std::size_t>(frames) * kChannels;
  std::fill(machine_bus_.begin(), machine_bus_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  std::fill(main_bus_.begin(), main_bus_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  bool sting = false, sounding = false;
  float pause_step, duck_down, duck_up, limit_hold;
  {
    std::lock_guard hold(lock_);
    // Copied under the lock, since set_rate() may rewrite them, so the output loop can run without
    // holding up control calls.
    pause_step = pause_step_;
    duck_down = duck_down_;
    duck_up = duck_up_;
    limit_hold = limit_hold_;
    for (Voice& v : voices_) {
      if (!v.clip) continue;
      sounding = true;
      // Must come before mix_voice(), which may clear `v.clip`. A sting that is fading out no
      // longer ducks the machine sounds.
      sting |= v.clip->role == SoundRole::sting && !v.ending;
      mix_voice(v, v.clip->role == SoundRole::mechanical ? machine_bus_.data() : main_bus_.data(), frames);
    }
  }
  const float volume = output_volume();
  // After silence a new level cannot click: take it at once.
  if (!was_sounding_) out_gain_ = volume;
  was_sounding_ = sounding;
  const bool paused = this->paused();
  const float ramp = 1.0f / kRampFrames;
  for (int f = 0; f < frames; ++f) {
    run_gain_ = toward(run_gain_, paused ? 0.0f : 1.0f, pause_step, pause_step);
    out_gain_ = toward(out_gain_, volume, ramp, ramp);
    duck_ = toward(duck_, sting ? kDucked : 1.0f, duck_down, duck_up);
    const float k = out_gain_ * run_gain_;
    float l = (machine_bus_[2 * f] * duck_ + main_bus_[2 * f]) * k;
    float r = (machine_bus_[2 * f + 1] * duck_ + main_bus_[2 * f + 1]) * k;
    // Measured after volume, pause and ducking, and shared by both channels so that limiting does
    // not shift the stereo balance.
    const float g = limited(std::max(std::fabs(l), std::fabs(r)), limit_hold);
    // A last guard: the limiter already keeps every sample under the ceiling.
    out[2 * f] = std::clamp(l * g, -1.0f, 1.0f);
    out[2 * f + 1] = std::clamp(r * g, -1.0f, 1.0f);
  }
}

void AudioMixer::mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  int done = 0;
  while (done < frames) {
    float* at = out + static_cast<std::ptrdiff_t>(done) * kChannels;
    int n = std::min(kChunk, frames - done);
    if (paused()) {
      if (run_gain_ <= 0) {
        // Faded out: silence, and every voice holds its place.
        std::fill(at, at + static_cast<std::ptrdiff_t>(n) * kChannels, 0.0f);
        done += n;
        continue;
      }
      // Voices move on only as far as the fade reaches.
      float step;
      {
        std::lock_guard hold(lock_);
        step = pause_step_;
      }
      // With a gain of 0.5 and a step of 0.001 this mixes 500 frames, and the rest of the request
      // is silence. At least 1 keeps the loop moving.
      n = std::min(n, std::max(1, static_cast<int>(std::ceil(run_gain_ / step))));
    }
    mix_chunk(at, n);
    done += n;
  }
}

}  // namespace pm
