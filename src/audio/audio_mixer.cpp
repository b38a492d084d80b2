#include "audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {
float share(float scale) { return std::isfinite(scale) ? std::max(scale, 0.0f) : 0.0f; }
}  // namespace

float AudioMixer::level(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

AudioMixer::Voice& AudioMixer::free_slot() {
  Voice* best = nullptr;
  // Rank: a free slot, then a fading voice, then a one-shot, then anything; the oldest within a rank.
  auto rank = [](const Voice& v) { return !v.clip ? 0 : v.ending ? 1 : !v.main ? 2 : 3; };
  for (Voice& v : voices_)
    if (!best || rank(v) < rank(*best) || (rank(v) == rank(*best) && v.order < best->order)) best = &v;
  return *best;
}

void AudioMixer::start(SourceId source, const SoundClip& clip, float volume, float scale, bool main, bool loop) {
  if (clip.samples.empty()) return;
  std::lock_guard hold(lock_);
  if (main)
    for (Voice& v : voices_)
      if (v.clip && v.source == source && v.main) {
        v.main = false;
        v.ending = true;
        v.target = 0;
      }
  Voice& v = free_slot();
  float gain = level(level(volume) * share(scale));
  v = Voice{&clip, source, main, loop, false, 0, share(scale), gain, gain, ++last_order_};
}

void AudioMixer::play_main(SourceId source, const SoundClip& clip, float volume, bool loop) {
  start(source, clip, volume, 1, true, loop);
}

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

void AudioMixer::set_source_volume(SourceId source, float volume) {
  std::lock_guard hold(lock_);
  for (Voice& v : voices_)
    if (v.clip && v.source == source && !v.ending) v.target = level(level(volume) * v.scale);
}

bool AudioMixer::set_master_volume(float volume) {
  if (std::isnan(volume)) return false;
  master_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
  return true;
}

bool AudioMixer::set_player_volume(float volume) {
  if (std::isnan(volume)) return false;
  player_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
  return true;
}

int AudioMixer::voice_count() const {
  std::lock_guard hold(lock_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

int AudioMixer::voice_count(SourceId source) const {
  std::lock_guard hold(lock_);
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.clip && v.source == source; }));
}

void AudioMixer::note_played(PlayedClip played) {
  constexpr std::size_t kKeep = 4096;
  if (played_.size() >= kKeep) played_.erase(played_.begin(), played_.begin() + kKeep / 2);
  played_.push_back(std::move(played));
}

void AudioMixer::mix_voice(Voice& v, float* out, int frames) {
  const std::vector<float>& s = v.clip->samples;
  const float step = 1.0f / kRampFrames;
  for (int f = 0; f < frames; ++f) {
    if (v.position >= s.size()) {
      if (!v.loop) {
        v.clip = nullptr;
        return;
      }
      v.position = 0;
    }
    if (v.gain != v.target) v.gain += std::clamp(v.target - v.gain, -step, step);
    if (v.ending && v.gain <= 0) {
      v.clip = nullptr;
      return;
    }
    float x = s[v.position++] * v.gain;
    out[2 * f] += x;
    out[2 * f + 1] += x;
  }
}

void AudioMixer::mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
  if (paused()) return;
  {
    std::lock_guard hold(lock_);
    for (Voice& v : voices_)
      if (v.clip) mix_voice(v, out, frames);
  }
  const float master = muted() ? 0.0f : master_volume() * player_volume();
  for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
}

}  // namespace pm
