#include "content/sound_recipes.h"

#include <array>

namespace pm {

namespace {
using synth::add_noise;
using synth::add_tone;
using synth::Buffer;
using synth::Envelope;
using synth::Filter;
using synth::Noise;
using synth::Tone;

// A loop holds its level: no fades at its ends.
constexpr Envelope kSteady{0, 0, 0};
// Loops are one second long, so every pitch and rate in them is a whole number of Hz.
constexpr float kLoopSeconds = 1.0f;
// Noise in a loop is made this much longer and folded back over the joint.
constexpr float kLoopOverlap = 0.1f;

Buffer loop_buffer(int rate) { return synth::silence(kLoopSeconds + kLoopOverlap, rate); }
void finish_loop(Buffer& b, int rate, float peak) {
  synth::join_loop(b, static_cast<std::size_t>(kLoopOverlap * rate + 0.5f));
  synth::set_peak(b, peak);
}

// An even hum with a slow wobble, as of a small motor carrying the claw: a
// 110 Hz body with many harmonics and a geared whine around 1 kHz, so that a
// phone's small speaker, which gives back little under a few hundred hertz,
// still carries it.
Buffer claw_hum(int rate) {
  Buffer b = loop_buffer(rate);
  float all = kLoopSeconds + kLoopOverlap;
  // Both layers wobble together: a 3 Hz vibrato (deeper on the whine) and a 5 Hz tremolo.
  auto layer = [&](float hz, float gain, std::vector<float> partials, float vibrato_depth, float tremolo_depth) {
    add_tone(b,
             {.length = all,
              .hz = hz,
              .gain = gain,
              .envelope = kSteady,
              .partials = std::move(partials),
              .vibrato_hz = 3,
              .vibrato_depth = vibrato_depth,
              .tremolo_hz = 5,
              .tremolo_depth = tremolo_depth},
             rate);
  };
  layer(110, 0.4f, {1, 0.6f, 0.45f, 0.35f, 0.3f, 0.25f, 0.2f, 0.16f, 0.12f, 0.09f, 0.07f, 0.05f}, 0.8f, 0.15f);
  layer(990, 0.07f, {1, 0.3f}, 7, 0.3f);
  add_noise(b,
            {.length = all,
             .gain = 0.5f,
             .envelope = kSteady,
             .filter = Filter::bandpass,
             .hz = 1400,
             .q = 0.8f,
             .seed = 11},
            rate);
  finish_loop(b, rate, 0.65f);
  return b;
}

// A geared motor: a body tone rich in harmonics, a whine four harmonics up,
// and a little grit; most of it above what a phone's speaker drops.
Buffer motor(int rate, float hz, float vibrato_hz, float tremolo_depth, std::uint64_t seed, float peak) {
  Buffer b = loop_buffer(rate);
  float all = kLoopSeconds + kLoopOverlap;
  add_tone(b,
           {.length = all,
            .hz = hz,
            .gain = 0.45f,
            .envelope = kSteady,
            .partials = {1, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f, 0.08f},
            .vibrato_hz = vibrato_hz,
            .vibrato_depth = 1.5f,
            .tremolo_hz = 2 * vibrato_hz,
            .tremolo_depth = tremolo_depth},
           rate);
  add_tone(
      b,
      {.length = all, .hz = 4 * hz, .gain = 0.2f, .envelope = kSteady, .vibrato_hz = vibrato_hz, .vibrato_depth = 6},
      rate);
  add_noise(b,
            {.length = all,
             .gain = 0.5f,
             .envelope = kSteady,
             .filter = Filter::bandpass,
             .hz = 900,
             .q = 1.5f,
             .seed = seed},
            rate);
  finish_loop(b, rate, peak);
  return b;
}
// Lowering runs easy and low; lifting strains a little higher, with more flutter.
Buffer motor_down(int rate) { return motor(rate, 150, 7, 0.1f, 21, 0.6f); }
Buffer motor_up(int rate) { return motor(rate, 200, 8, 0.18f, 22, 0.55f); }

// The prongs spread: a rising glide that ends on a light latch tick.
Buffer arm_open(int rate) {
  Buffer b = synth::silence(0.35f, rate);
  add_tone(b,
           {.length = 0.26f,
            .hz = 260,
            .hz_end = 520,
            .gain = 0.5f,
            .envelope = {0.01f, 0, 0.08f},
            .partials = {1, 0.3f, 0.1f}},
           rate);
  add_noise(b,
            {.start = 0.25f,
             .length = 0.04f,
             .gain = 0.9f,
             .envelope = {0.001f, 0.008f, 0.01f},
             .filter = Filter::bandpass,
             .hz = 2500,
             .q = 2,
             .seed = 31},
            rate);
  synth::set_peak(b, 0.35f);
  return b;
}

// The prongs close: a falling glide and a soft, low thunk as they meet.
Buffer arm_close(int rate) {
  Buffer b = synth::silence(0.42f, rate);
  add_tone(b,
           {.length = 0.26f,
            .hz = 520,
            .hz_end = 240,
            .gain = 0.45f,
            .envelope = {0.01f, 0, 0.06f},
            .partials = {1, 0.3f, 0.1f}},
           rate);
  add_tone(b,
           {.start = 0.25f,
            .length = 0.17f,
            .hz = 90,
            .gain = 0.8f,
            .envelope = {0.002f, 0.04f, 0.03f},
            .partials = {1, 0.3f}},
           rate);
  add_noise(b,
            {.start = 0.25f, .length = 0.05f, .gain = 0.8f, .envelope = {0.001f, 0.01f, 0.02f}, .hz = 1500, .seed = 32},
            rate);
  synth::set_peak(b, 0.55f);
  return b;
}

// A rising arpeggio in C major into a held chord: the loudest sound of the
// game, held long enough to stand over the machine.
Buffer fanfare(int rate) {
  Buffer b = synth::silence(1.7f, rate);
  const std::vector<float> brass{1, 0.5f, 0.3f, 0.15f, 0.08f};
  const float run[] = {392.00f, 523.25f, 659.26f, 783.99f};  // G4 C5 E5 G5
  for (int i = 0; i < 4; ++i)
    add_tone(b,
             {.start = 0.12f * i,
              .length = 0.22f,
              .hz = run[i],
              .gain = 0.35f,
              .envelope = {0.008f, 0.25f, 0.06f},
              .partials = brass},
             rate);
  const float chord[] = {523.25f, 659.26f, 783.99f, 1046.50f};  // C5 E5 G5 C6
  for (float hz : chord)
    add_tone(b,
             {.start = 0.5f,
              .length = 1.2f,
              .hz = hz,
              .gain = 0.25f,
              .envelope = {0.01f, 1.4f, 0.35f},
              .partials = brass,
              .vibrato_hz = 5,
              .vibrato_depth = hz * 0.004f},
             rate);
  synth::set_peak(b, 0.79f);
  return b;
}

// Two soft, falling low notes with a gentle flutter: a let-down, not an alarm.
Buffer miss(int rate) {
  Buffer b = synth::silence(0.7f, rate);
  const std::vector<float> soft{1, 0.4f, 0.25f, 0.1f};
  add_tone(b,
           {.length = 0.26f,
            .hz = 233.08f,
            .gain = 0.5f,
            .envelope = {0.01f, 0, 0.05f},
            .partials = soft,
            .tremolo_hz = 12,
            .tremolo_depth = 0.3f},
           rate);
  add_tone(b,
           {.start = 0.26f,
            .length = 0.44f,
            .hz = 196.00f,
            .gain = 0.5f,
            .envelope = {0.01f, 0.3f, 0.15f},
            .partials = soft,
            .tremolo_hz = 12,
            .tremolo_depth = 0.3f},
           rate);
  synth::set_peak(b, 0.38f);
  return b;
}

// A crowd clapping: short band-passed noise bursts scattered over a swell,
// over a quiet wash that fills the gaps. `seed` picks the crowd.
Buffer crowd(int rate, std::uint64_t seed) {
  constexpr float kLength = 1.5f;
  Buffer b = synth::silence(kLength, rate);
  auto swell = [](float t) {
    float rise = t < 0.15f ? t / 0.15f : 1.0f;
    float fall = t > 0.9f ? (kLength - t) / (kLength - 0.9f) : 1.0f;
    return rise * fall;
  };
  synth::Scatter scatter(seed);
  for (int i = 0; i < 220; ++i) {
    float t = scatter.between(0, kLength - 0.04f);
    add_noise(b,
              {.start = t,
               .length = 0.035f,
               .gain = scatter.between(0.4f, 1.0f) * swell(t),
               .envelope = {0.001f, 0.008f, 0.01f},
               .filter = Filter::bandpass,
               .hz = scatter.between(900, 2200),
               .q = 1.2f,
               .seed = seed * 1000u + static_cast<std::uint64_t>(i)},
              rate);
  }
  for (int part = 0; part < 6; ++part) {
    float t = part * 0.25f;
    add_noise(b,
              {.start = t,
               .length = 0.25f,
               .gain = 0.4f * swell(t + 0.125f),
               .envelope = {0.05f, 0, 0.05f},
               .hz = 3000,
               .seed = seed * 2000u + static_cast<std::uint64_t>(part)},
              rate);
  }
  return b;
}

// Applause in stereo: a crowd on each side, each leaking a little into the
// other, so the clapping spreads across the speakers around the fanfare.
Buffer applause(int rate) {
  const Buffer left = crowd(rate, 41), right = crowd(rate, 43);
  Buffer b(2 * left.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    b[2 * i] = 0.75f * left[i] + 0.25f * right[i];
    b[2 * i + 1] = 0.75f * right[i] + 0.25f * left[i];
  }
  synth::set_peak(b, 0.6f);
  return b;
}

// A short, bright tick for buttons.
Buffer click(int rate) {
  Buffer b = synth::silence(0.04f, rate);
  add_tone(b, {.length = 0.035f, .hz = 1800, .gain = 0.6f, .envelope = {0.0005f, 0.007f, 0.004f}}, rate);
  add_noise(b,
            {.length = 0.012f,
             .gain = 0.5f,
             .envelope = {0.0005f, 0.002f, 0.003f},
             .filter = Filter::bandpass,
             .hz = 3000,
             .q = 1,
             .seed = 51},
            rate);
  synth::set_peak(b, 0.7f);
  return b;
}

// Two bell-like notes a fourth apart (B5, E6), the second ringing on.
Buffer coin(int rate) {
  Buffer b = synth::silence(0.6f, rate);
  add_tone(
      b,
      {.length = 0.14f, .hz = 987.77f, .gain = 0.5f, .envelope = {0.002f, 0.08f, 0.03f}, .partials = {1, 0.25f, 0.1f}},
      rate);
  add_tone(b,
           {.start = 0.09f,
            .length = 0.51f,
            .hz = 1318.51f,
            .gain = 0.55f,
            .envelope = {0.002f, 0.18f, 0.1f},
            .partials = {1, 0.25f, 0.1f}},
           rate);
  synth::set_peak(b, 0.5f);
  return b;
}

constexpr auto kMachine = SoundRole::mechanical;
constexpr std::array<ClipRecipe, 10> kRecipes{{
    {"claw_hum", true, claw_hum, kMachine},
    {"arm_open", false, arm_open, kMachine},
    {"arm_close", false, arm_close, kMachine},
    {"motor_down", true, motor_down, kMachine},
    {"motor_up", true, motor_up, kMachine},
    {"fanfare", false, fanfare, SoundRole::sting},
    {"miss", false, miss},
    {"applause", false, applause, SoundRole::effect, true},
    {"click", false, click, SoundRole::ui},
    {"coin", false, coin},
}};
}  // namespace

std::span<const ClipRecipe> clip_recipes() { return kRecipes; }

}  // namespace pm
