// Sound: the synthesised clips, the mixer's maths and threading, sources on
// the frame clock, and the SDL output device (through SDL's dummy driver).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime.h"
#include "audio/audio_device.h"
#include "audio/audio_mixer.h"
#include "audio/audio_source.h"
#include "audio/sound_library.h"
#include "test_engine.h"
#include "content/register.h"

namespace {

using namespace pm;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// A clip of `n` samples, sample i being f(i).
template <class F>
SoundClip clip_of(std::string name, std::size_t n, F f) {
  // Rate, channels and role keep the SoundClip defaults, and a mono clip at the default rate is
  // what the library accepts from these tests. A test that needs another role or rate sets it
  // before adding the clip.
  SoundClip c;
  c.name = std::move(name);
  for (std::size_t i = 0; i < n; ++i) c.samples.push_back(f(i));
  return c;
}

// `frames` frames of the mixer's output, interleaved.
std::vector<float> mixed(AudioMixer& m, int frames) {
  // The buffer starts at 99, far outside any level the mixer may produce, so a sample that it
  // leaves unwritten shows up in the checks.
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
  m.mix(out.data(), frames);
  return out;
}

// Left channel of frame f, checking that right matches it (sources are centred).
float left(const std::vector<float>& out, std::size_t f) {
  // The comparison is exact and does not stop the test; the left value is returned even when the
  // sides differ.
  EXPECT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
  return out[2 * f];
}

// ---------------------------------------------------------------- clips

const std::vector<std::string> kClipNames{"claw_hum", "arm_open", "arm_close", "motor_down", "motor_up",
                                          "fanfare",  "miss",     "applause",  "click",      "coin"};

TEST(Clips, EveryNamedClipIsSoftAudibleAndShort) {
  ClipLibrary lib;
  content::add_sounds(lib);
  // The match ignores order but not extras: a new clip has to be added to kClipNames, or this
  // fails.
  EXPECT_THAT(lib.names(), UnorderedElementsAreArray(kClipNames));
  for (const std::string& name : kClipNames) {
    SCOPED_TRACE(name);
    const SoundClip* c = lib.get(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, name);
    EXPECT_EQ(c->rate, kAudioRate);
    ASSERT_FALSE(c->samples.empty());
    EXPECT_GT(c->seconds(), 0.01);
    EXPECT_LE(c->seconds(), 2.0);
    double peak = 0, energy = 0;
    for (float s : c->samples) {
      ASSERT_TRUE(std::isfinite(s));
      peak = std::max(peak, static_cast<double>(std::fabs(s)));
      energy += static_cast<double>(s) * s;
    }
    EXPECT_LE(peak, 0.8);
    // This is the root of the mean square, so a single loud sample cannot make a nearly silent
    // clip pass.
    EXPECT_GT(std::sqrt(energy / c->samples.size()), 0.03) << "audible";
    // Loops are exempt, as they run from their last sample into their first; the next test checks
    // that joint.
    if (!c->loopable) {
      // A sound that starts or stops away from zero clicks.
      EXPECT_LT(std::fabs(c->samples.front()), 0.01);
      EXPECT_LT(std::fabs(c->samples.back()), 0.01);
    }
  }
  EXPECT_NEAR(lib.get("fanfare")->seconds(), 1.5, 0.25);
  EXPECT_NEAR(lib.get("applause")->seconds(), 1.5, 0.25);
  const SoundClip& crowd = *lib.get("applause");
  // This must hold before the loop below, which reads the samples as left and right pairs.
  ASSERT_EQ(crowd.channels, 2) << "the applause spreads across the speakers";
  double apart = 0;
  // Sums the distance between the two sides over all frames. Divided by the frame count it is a
  // mean, so identical channels would give 0.
  for (std::size_t i = 0; i + 1 < crowd.samples.size(); i += 2) apart += std::fabs(crowd.samples[i] - crowd.samples[i + 1]);
  EXPECT_GT(apart / static_cast<double>(crowd.frames()), 0.01);
  EXPECT_LT(lib.get("click")->seconds(), 0.1);
}

// At the joint of a loop the wave runs on as it does everywhere else: the
// jump from the last sample to the first, measured against the slope just
// before it, is no bigger than the largest such bend inside the clip.
TEST(Clips, LoopsJoinWithoutASeam) {
  ClipLibrary lib;
  content::add_sounds(lib);
  for (const char* name : {"claw_hum", "motor_down", "motor_up"}) {
    SCOPED_TRACE(name);
    const SoundClip* c = lib.get(name);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->loopable);
    const std::vector<float>& s = c->samples;
    std::size_t n = s.size();
    // The bend is 0 on a straight line, such as 0.1, 0.2, 0.3, and grows with a jump. Adding n
    // before taking 1 away keeps the unsigned index from wrapping below zero at i = 0.
    auto bend = [&](std::size_t i) {  // second difference at i, wrapping
      return std::fabs(s[(i + 1) % n] - 2 * s[i] + s[(i + n - 1) % n]);
    };
    float inside = 0;
    // Runs from 1 to n - 2, so none of these bends reaches across the joint. The two that do, at n
    // - 1 and at 0, are compared with the largest found here.
    for (std::size_t i = 1; i + 1 < n; ++i) inside = std::max(inside, bend(i));
    EXPECT_LE(bend(n - 1), inside);
    EXPECT_LE(bend(0), inside);
  }
}

TEST(Clips, LibraryMakesEachClipOnceKeepsItAndRefusesWhatItCannotServe) {
  ClipLibrary lib, other;
  content::add_sounds(lib);
  content::add_sounds(other);
  const SoundClip* coin = lib.get("coin");
  EXPECT_EQ(lib.get("coin"), coin) << "kept, at one address";
  // Compares contents across two libraries, so a clip synthesised from unseeded noise would fail.
  EXPECT_EQ(other.get("coin")->samples, coin->samples) << "the same samples every time";
  EXPECT_EQ(lib.get("no_such_clip"), nullptr);
  EXPECT_EQ(lib.get(""), nullptr);

  auto flat = [](std::size_t) { return 0.25f; };
  ASSERT_NE(lib.add(clip_of("beep", 10, flat)), nullptr);
  EXPECT_EQ(lib.get("beep")->samples.size(), 10u);
  EXPECT_EQ(lib.add(clip_of("beep", 20, flat)), nullptr) << "a name is taken once";
  EXPECT_EQ(lib.add(clip_of("coin", 20, flat)), nullptr) << "a built-in name is taken";
  EXPECT_EQ(lib.add(clip_of("", 20, flat)), nullptr);
  SoundClip slow = clip_of("slow", 20, flat);
  slow.rate = 22050;
  EXPECT_EQ(lib.add(slow), nullptr) << "voices step one sample per frame, so the rate must match";
  // The refused second "beep" had 20 samples; the 10 still here show that it did not replace the
  // first.
  EXPECT_EQ(lib.get("beep")->samples.size(), 10u);
  EXPECT_THAT(lib.names(), ::testing::Contains("beep"));
}

// The engine's library knows only what it is taught; a name is taught once.
TEST(Clips, RecipesAreRegisteredByTheGameAndAFirstRecipeKeepsItsName) {
  ClipLibrary bare;
  EXPECT_THAT(bare.names(), ::testing::IsEmpty());
  EXPECT_EQ(bare.get("coin"), nullptr);
  EXPECT_FALSE(bare.prepare("coin"));

  // The first entry clashes with a name the game registers, and the second is new, so one call
  // covers a refusal and an acceptance.
  static constexpr ClipRecipe kQuiet[] = {{"coin", false, [](int rate) { return synth::silence(0.1f, rate); }},
                                          {"hush", false, [](int rate) { return synth::silence(0.1f, rate); }}};
  ClipLibrary lib;
  content::add_sounds(lib);
  // add_recipes() returns the names it refused. A clash does not stop the rest of the table:
  // "hush" can be prepared afterwards.
  EXPECT_THAT(lib.add_recipes(kQuiet), ElementsAre("coin"));
  EXPECT_TRUE(lib.prepare("hush"));
  ClipLibrary game;
  content::add_sounds(game);
  // The later recipe is plain silence, so equality with an untouched library shows which of the
  // two made the clip.
  EXPECT_EQ(lib.get("coin")->samples, game.get("coin")->samples) << "the game's coin, not the later one";
}

// ---------------------------------------------------------------- mixer

struct Mixer : ::testing::Test {
  // Must stay the first member: the clips and sources below are made from it by initialisers,
  // which run in the order of declaration.
  AudioMixer m;
  // 0.5 for 100 samples.
  const SoundClip& flat = *m.clips().add(clip_of("flat", 100, [](std::size_t) { return 0.5f; }));
  // 0, 0.05, ... 0.45: each sample names its position (and stays under the limiter's knee).
  const SoundClip& ramp = *m.clips().add(clip_of("ramp", 10, [](std::size_t i) { return 0.05f * i; }));
  // Two sources let a test tell the voices of one from those of the other.
  AudioMixer::SourceId a = m.new_source();
  AudioMixer::SourceId b = m.new_source();
};

TEST_F(Mixer, SourceAndMasterVolumesScaleTheOutput) {
  struct Case {
    float volume, master, want;
  };
  // The expected level is 0.5 times both volumes, so 0.5 and 0.5 give 0.125. A source volume of 2
  // acts as 1, while -1 and a NaN act as 0.
  for (Case c : {Case{1, 1, 0.5f}, Case{0.5f, 1, 0.25f}, Case{1, 0.5f, 0.25f}, Case{0.5f, 0.5f, 0.125f}, Case{0, 1, 0},
                 Case{2, 1, 0.5f}, Case{-1, 1, 0}, Case{NAN, 1, 0}}) {
    SCOPED_TRACE("volume " + std::to_string(c.volume) + " master " + std::to_string(c.master));
    // A new mixer for each case means no level is ramping from an earlier one, and the first frame
    // already has its final value.
    AudioMixer fresh;
    ASSERT_TRUE(fresh.set_master_volume(c.master));
    fresh.play_main(fresh.new_source(), *fresh.clips().add(clip_of("flat", 100, [](std::size_t) { return 0.5f; })),
                    c.volume, true);
    auto out = mixed(fresh, 4);
    for (std::size_t f = 0; f < 4; ++f) EXPECT_FLOAT_EQ(left(out, f), c.want);
  }
  // Unlike a source's volume, a master volume that is NaN is refused and the old one stays. Finite
  // values outside the range are clamped instead: 3 becomes 1 and -3 becomes 0.
  EXPECT_FALSE(m.set_master_volume(NAN));
  EXPECT_FLOAT_EQ(m.master_volume(), 1);
  m.set_master_volume(3);
  EXPECT_FLOAT_EQ(m.master_volume(), 1);
  m.set_master_volume(-3);
  EXPECT_FLOAT_EQ(m.master_volume(), 0);
}

TEST_F(Mixer, VoicesAddUpAndALoudSumBendsUnderTheCeiling) {
  m.play_main(a, flat, 0.5f, true);
  // A one-shot takes the source's volume and its own scale, and they multiply: 0.5 * 0.5 * 0.5
  // gives 0.125.
  m.play_one_shot(a, flat, 0.5f, 0.5f);
  m.play_main(b, flat, 0.25f, true);
  EXPECT_FLOAT_EQ(left(mixed(m, 1), 0), 0.25f + 0.125f + 0.125f) << "under the knee, untouched";
  // Far over full scale: held under the ceiling, never clamped, and no sample jumps.
  for (int i = 0; i < 6; ++i) m.play_one_shot(b, flat, 1, 1);
  // Six more voices at 0.5 bring the raw sum to 3.5. The one-shots last 100 samples, so none of
  // them ends within these 50 frames.
  auto out = mixed(m, 50);
  for (std::size_t f = 0; f < 50; ++f) {
    EXPECT_LE(left(out, f), AudioMixer::kCeiling);
    EXPECT_GT(left(out, f), AudioMixer::kKnee);
    // The first frame has no predecessor in this buffer, so the step is measured from the second
    // on.
    if (f > 0) {
      EXPECT_LE(std::fabs(out[2 * f] - out[2 * f - 2]), 0.01f) << f;
    }
  }
}

TEST_F(Mixer, PlayerVolumeAndMuteMultiplyTheMasterVolume) {
  struct Case {
    float master, player;
    bool muted;
    float want;
  };
  // The three factors multiply: 0.5 * 0.6 * 0.5 gives 0.15. Muting wins over any volume, and a
  // player volume of 2 acts as 1.
  for (Case c : {Case{1, 1, false, 0.5f}, Case{0.6f, 1, false, 0.3f}, Case{0.6f, 0.5f, false, 0.15f},
                 Case{1, 0.5f, true, 0}, Case{1, 2, false, 0.5f}}) {
    SCOPED_TRACE("master " + std::to_string(c.master) + " player " + std::to_string(c.player));
    AudioMixer fresh;
    fresh.set_master_volume(c.master);
    ASSERT_TRUE(fresh.set_player_volume(c.player));
    fresh.set_muted(c.muted);
    fresh.play_main(fresh.new_source(), *fresh.clips().add(clip_of("flat", 100, [](std::size_t) { return 0.5f; })), 1,
                    true);
    EXPECT_FLOAT_EQ(left(mixed(fresh, 4), 3), c.want);
    EXPECT_FLOAT_EQ(fresh.master_volume(), c.master) << "the game's master volume stays its own";
  }
  EXPECT_FALSE(m.set_player_volume(NAN));
  EXPECT_FLOAT_EQ(m.player_volume(), 1);
  // Muting while a sound plays fades it rather than cutting it.
  m.play_main(a, flat, 1, true);
  // Lets the sound play at its full 0.5 first, so that the fade has somewhere to start from.
  mixed(m, 10);
  m.set_muted(true);
  // Four frames more than the ramp, so the last one lies past its end and must be exactly silent.
  auto out = mixed(m, AudioMixer::kRampFrames + 4);
  EXPECT_GT(left(out, 0), 0.45f);
  EXPECT_FLOAT_EQ(left(out, AudioMixer::kRampFrames + 3), 0);
}

TEST_F(Mixer, MechanicalSoundsStepBackWhileAStingPlays) {
  SoundClip hum = clip_of("hum", 48000, [](std::size_t) { return 0.2f; });
  hum.role = SoundRole::mechanical;
  SoundClip sting = clip_of("sting", 9600, [](std::size_t) { return 0.1f; });
  sting.role = SoundRole::sting;
  m.play_main(a, *m.clips().add(hum), 1, true);
  EXPECT_FLOAT_EQ(left(mixed(m, 1), 0), 0.2f);
  m.play_main(b, *m.clips().add(sting), 1, false);
  auto out = mixed(m, 4800);  // 100 ms
  // The sting is at full level and the hum at its ducked share; 100 ms is enough for the step down
  // to have finished.
  EXPECT_FLOAT_EQ(left(out, 4799), 0.1f + 0.2f * AudioMixer::kDucked);
  for (std::size_t f = 1; f < 4800; ++f) EXPECT_LE(left(out, f), left(out, f - 1) + 1e-6f) << "steps down smoothly";
  // The first 4800 frames play the rest of the 9600-sample sting, and the other 48000 leave a
  // second for the hum to return.
  mixed(m, 4800 + 48000);  // the sting ends, and the hum comes back over a little while
  EXPECT_FLOAT_EQ(left(mixed(m, 1), 0), 0.2f);
}

TEST_F(Mixer, PanMovesASourceBetweenTheSpeakersAndTheCentreKeepsBoth) {
  m.play_main(a, flat, 1, true);
  // Half way to the right halves the left side and leaves the right one at full level: 0.25
  // against 0.5.
  m.set_source_pan(a, 0.5f);
  // Pan changes ramp like volumes do, so the value is read at index kRampFrames, the first frame
  // past the ramp.
  auto out = mixed(m, AudioMixer::kRampFrames + 1);
  EXPECT_FLOAT_EQ(out[2 * AudioMixer::kRampFrames], 0.25f) << "left";
  EXPECT_FLOAT_EQ(out[2 * AudioMixer::kRampFrames + 1], 0.5f) << "right";
  // A pan that is NaN counts as the centre, which brings both sides back to 0.5.
  m.set_source_pan(a, NAN);
  out = mixed(m, AudioMixer::kRampFrames + 1);
  EXPECT_FLOAT_EQ(left(out, AudioMixer::kRampFrames), 0.5f);
}

TEST_F(Mixer, LoopRunsOnAcrossItsEndAndAOneShotEnds) {
  m.play_main(a, ramp, 1, true);
  // Three and a half passes over ten samples. Frame 10 must be 0 again, so a sample dropped or
  // repeated at the joint would shift all that follow.
  auto out = mixed(m, 35);
  for (std::size_t f = 0; f < 35; ++f) EXPECT_FLOAT_EQ(left(out, f), 0.05f * (f % 10)) << f;
  m.stop_source(a);
  // A stopped voice still counts while it fades, so the ramp has to be mixed before the table is
  // empty.
  mixed(m, AudioMixer::kRampFrames + 1);
  ASSERT_EQ(m.voice_count(), 0);

  m.play_one_shot(b, ramp, 1, 1);
  out = mixed(m, 15);
  for (std::size_t f = 0; f < 15; ++f) EXPECT_FLOAT_EQ(left(out, f), f < 10 ? 0.05f * f : 0.0f) << f;
  // The one-shot gave up its voice by reaching its end, without any stop.
  EXPECT_EQ(m.voice_count(), 0);
}

TEST_F(Mixer, StopFadesTheMainClipOutAndLeavesOneShotsPlaying) {
  m.play_main(a, flat, 1, true);
  // Long enough to sound through the whole test, so it cannot fall silent by running out while the
  // main clip fades.
  SoundClip long_shot = clip_of("long", 2000, [](std::size_t) { return 0.15f; });
  m.play_one_shot(a, *m.clips().add(long_shot), 1, 1);
  mixed(m, 10);
  m.stop_main(a);
  auto out = mixed(m, AudioMixer::kRampFrames + 20);
  EXPECT_GT(left(out, 0), 0.15f) << "fades, no cut";
  for (std::size_t f = 1; f < AudioMixer::kRampFrames; ++f) EXPECT_LE(left(out, f), left(out, f - 1));
  for (std::size_t f = AudioMixer::kRampFrames; f < AudioMixer::kRampFrames + 20; ++f)
    EXPECT_FLOAT_EQ(left(out, f), 0.15f) << "only the one-shot is left";
  EXPECT_EQ(m.voice_count(a), 1);

  // stop_main() left the one-shot alone; stop_source() ends whatever the source still plays.
  m.stop_source(a);
  mixed(m, AudioMixer::kRampFrames + 1);
  EXPECT_EQ(m.voice_count(a), 0);
  for (float s : mixed(m, 20)) EXPECT_EQ(s, 0.0f);
}

TEST_F(Mixer, ReplayingTheMainClipFadesTheOldOneAndStartsAgain) {
  m.play_main(a, ramp, 1, true);
  mixed(m, 5);
  m.play_main(a, flat, 1, true);
  EXPECT_EQ(m.voice_count(a), 2) << "the old main clip fades out";
  mixed(m, AudioMixer::kRampFrames + 10);
  EXPECT_EQ(m.voice_count(a), 1);
  mixed(m, m.rate());  // the crossfade touched the limiter: it lets go within a second
  // The change is asked for after the crossfade has settled, so the 0.25 read below comes from
  // this ramp alone.
  m.set_source_volume(a, 0.5f);
  mixed(m, AudioMixer::kRampFrames);
  // Lands on the new level by ramping, then holds it.
  auto out = mixed(m, 10);
  for (std::size_t f = 0; f < 10; ++f) EXPECT_FLOAT_EQ(left(out, f), 0.25f);
}

// A pause fades the output to zero within a few milliseconds, holds every
// voice where the fade left it, and a resume fades in from zero.
TEST_F(Mixer, PauseAndResumeFadeThroughZeroAndHoldThePlace) {
  // Rounded up to whole frames, so index `fade` is past the fade even when the time does not come
  // out as a whole number of samples.
  const int fade = static_cast<int>(std::ceil(AudioMixer::kPauseSeconds * m.rate()));
  m.play_main(a, flat, 1, true);
  m.play_one_shot(b, *m.clips().add(clip_of("long", 48000, [](std::size_t) { return 0.15f; })), 1, 1);
  mixed(m, 3);
  m.pause();
  auto out = mixed(m, fade + 64);
  // The two voices add up to 0.65, so the first frame after the pause must still be close to that.
  EXPECT_GT(left(out, 0), 0.6f) << "no step down";
  for (int f = 1; f < fade + 64; ++f) EXPECT_LE(left(out, f), left(out, f - 1));
  EXPECT_EQ(left(out, fade), 0.0f);
  for (float s : mixed(m, 4096)) EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(m.voice_count(b), 1) << "the one-shot waits, it does not run out while paused";
  m.resume();
  out = mixed(m, fade + 4);
  EXPECT_LT(left(out, 0), 0.01f) << "no step up";
  for (int f = 1; f < fade; ++f) EXPECT_GE(left(out, f), left(out, f - 1));
  EXPECT_FLOAT_EQ(left(out, fade + 3), 0.65f);
  // No buffer, no frames and a negative count have to be accepted quietly; there is nothing to
  // check afterwards, the calls only have to return.
  m.mix(nullptr, 10);
  m.mix(out.data(), 0);
  m.mix(out.data(), -5);
}

TEST_F(Mixer, FullTableTakesOneShotsBeforeMainClips) {
  m.play_main(a, flat, 1, true);
  // Nothing is mixed in this test, so no voice ends by itself: three times the table's size forces
  // the mixer to replace voices, and it must pick among the one-shots.
  for (int i = 0; i < 3 * AudioMixer::kVoices; ++i) m.play_one_shot(b, ramp, 1, 1);
  EXPECT_EQ(m.voice_count(), AudioMixer::kVoices);
  EXPECT_EQ(m.voice_count(a), 1) << "the main clip kept its voice";
}

// The audio thread mixes while the main thread starts and stops voices; run
// under the sanitizers this is where a voice outliving its data would show.
TEST_F(Mixer, MixesOnItsOwnThreadWhileTheMainThreadPlays) {
  // Both are atomic because the two threads share them; everything else they share goes through
  // the mixer's own calls.
  std::atomic<bool> done = false;
  std::atomic<int> bad = 0;
  std::thread audio([&] {
    std::vector<float> out(2 * 256);
    while (!done) {
      m.mix(out.data(), 256);
      // The range test below is negated on purpose: a NaN fails any comparison, so it counts as
      // bad, where a direct test for too large or too small would miss it.
      for (float s : out)
        if (!(s >= -1 && s <= 1)) ++bad;
    }
  });
  // The periods 2, 3, 5, 7 and 11 share no factor, so the stops and volume changes meet in many
  // different combinations.
  for (int i = 0; i < 2000; ++i) {
    AudioMixer::SourceId s = m.new_source();
    m.play_main(s, i % 2 ? flat : ramp, 0.7f, i % 3 == 0);
    m.play_one_shot(s, ramp, 1, 0.5f);
    m.set_source_volume(s, 0.3f);
    if (i % 5 == 0) m.stop_main(s);
    if (i % 7 == 0) m.stop_source(s);
    if (i % 11 == 0) m.set_master_volume(0.5f);
  }
  // Must come before the join, since the audio thread leaves its loop only on seeing this flag.
  done = true;
  audio.join();
  EXPECT_EQ(bad, 0);
}

// ---------------------------------------------------------------- sources

struct Sources : ::testing::Test {
  // Has to be declared first: the mixer and the clip below are references into what the engine
  // owns.
  std::unique_ptr<Engine> engine = test::make_engine();
  AudioMixer& mixer = engine->audio();
  // A quarter second at 0.3: two of them crossfading stay under the limiter's knee.
  const SoundClip& quarter = *mixer.clips().add(clip_of("quarter", kAudioRate / 4, [](std::size_t) { return 0.3f; }));

  AudioSource& source_on(GameObject& o, std::string clip, bool loop = false) {
    // The cast relies on the name: the component is asked for as "AudioSource", and it arrives as
    // a pointer to the base type.
    auto* s = static_cast<AudioSource*>(engine->add_component(o, "AudioSource"));
    s->clip = std::move(clip);
    s->loop = loop;
    return *s;
  }
  AudioSource& source(std::string clip, bool loop = false) {
    // Each call makes another object called "Speaker", the name that the log lines and the
    // recorded paths are checked against.
    return source_on(*engine->create_object("Speaker"), std::move(clip), loop);
  }
};

TEST_F(Sources, RegisteredWithItsFieldsAndOperations) {
  const TypeInfo* type = engine->registry().find("AudioSource");
  ASSERT_NE(type, nullptr);
  for (const char* field : {"clip", "volume", "loop", "play_on_start"}) {
    ASSERT_NE(type->field(field), nullptr) << field;
    EXPECT_TRUE(type->field(field)->authored) << field;
  }
  EXPECT_NE(type->op("play"), nullptr);
  EXPECT_NE(type->op("stop"), nullptr);
}

TEST_F(Sources, NewLaunchStartsSilentAtFullVolume) {
  source("quarter", true).play();
  mixer.set_master_volume(0.2f);
  mixer.pause();
  // Shows that there was something to clear; without it the check after the reset would pass on a
  // list that had been empty all along.
  ASSERT_FALSE(mixer.played().empty());
  engine->reset_process();
  EXPECT_TRUE(mixer.played().empty());
  std::vector<float> out(2 * 1024);
  mixer.mix(out.data(), 1024);  // the removed source's loop ramps out
  EXPECT_EQ(mixer.voice_count(), 0);
  EXPECT_FLOAT_EQ(mixer.master_volume(), 1);
  EXPECT_FALSE(mixer.paused());
}

// Nothing pulls from the mixer here: playing is a matter of frame time only.
TEST_F(Sources, PlayingLastsTheClipsLengthOfFrameTime) {
  AudioSource& s = source("quarter");
  // Runs one frame first, so that the source has started before it is told to play.
  engine->run_frame(0.05f);
  s.play();
  std::vector<bool> playing;
  for (int i = 0; i < 6; ++i) {
    engine->run_frame(0.05f);
    playing.push_back(s.is_playing());
  }
  // The clip lasts 0.25 s and a frame 0.05 s: after four frames 0.2 s have gone and it still
  // plays, and the fifth frame completes it.
  EXPECT_THAT(playing, ElementsAre(true, true, true, true, false, false));

  s.loop = true;
  s.play();
  // Two seconds, eight times the length of the clip.
  for (int i = 0; i < 40; ++i) engine->run_frame(0.05f);
  EXPECT_TRUE(s.is_playing()) << "a loop plays until stopped";
  s.stop();
  EXPECT_FALSE(s.is_playing());
  // is_playing() turns false at the stop, but the voice remains until the mixer has faded it out.
  // The temporary buffer lives until the end of the statement, long enough for the call.
  mixer.mix(std::vector<float>(2 * 512).data(), 512);
  EXPECT_EQ(mixer.voice_count(), 0);
}

TEST_F(Sources, OneShotsAreNotPlayingAndOutliveStop) {
  AudioSource& s = source("quarter", true);
  s.play_one_shot("coin", 0.5f);
  EXPECT_FALSE(s.is_playing()) << "a one-shot alone";
  s.play();
  EXPECT_EQ(mixer.voice_count(), 2);
  s.stop();
  EXPECT_FALSE(s.is_playing());
  // Enough frames for the stopped main clip to fade, yet too few for the coin to reach its end.
  mixer.mix(std::vector<float>(2 * 512).data(), 512);
  EXPECT_EQ(mixer.voice_count(), 1) << "the coin plays on";
}

TEST_F(Sources, PlaysAreRecordedWithClipPathAndFrame) {
  GameObject* machine = engine->create_object("Machine");
  GameObject* claw = engine->create_object("Claw");
  claw->set_parent(machine, false);
  AudioSource& hum = source_on(*claw, "claw_hum", true);
  // Set before the first frame, because that is when the source starts and looks at it.
  hum.play_on_start = true;
  AudioSource& ui = source("click");
  engine->run_frame(1 / 60.0f);
  EXPECT_TRUE(hum.is_playing()) << "play_on_start";
  engine->run_frame(1 / 60.0f);
  ui.play();
  ui.play_one_shot("coin");

  std::vector<std::string> seen;
  for (const PlayedClip& p : mixer.played())
    seen.push_back(p.clip + " " + p.source + " " + std::to_string(p.frame) + (p.one_shot ? " once" : ""));
  // The source is recorded as its path from the root, and the frame is the number of frames run
  // when play was called: the hum starts within frame 1, the other two after frame 2.
  EXPECT_THAT(seen, ElementsAre("claw_hum Machine/Claw 1", "click Speaker 2", "coin Speaker 2 once"));
  mixer.clear_played();
  EXPECT_TRUE(mixer.played().empty());
}

TEST_F(Sources, UnknownClipIsReportedOnceAndPlaysNothing) {
  AudioSource& s = source("no_such_clip");
  s.play();
  s.play();
  // A third attempt, through the other way of playing: both ways share one report for a name.
  s.play_one_shot("no_such_clip");
  EXPECT_EQ(engine->log().count("no clip named 'no_such_clip'"), 1);
  EXPECT_THAT(engine->log().lines().back(), HasSubstr("Speaker"));
  // A different missing name on the same source gets its own line, so reports are kept apart by
  // name and not by component.
  s.play_one_shot("also_missing");
  EXPECT_EQ(engine->log().count("no clip named 'also_missing'"), 1);
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(mixer.voice_count(), 0);
  // A play that finds no clip leaves no record either.
  EXPECT_TRUE(mixer.played().empty());

  AudioSource& unnamed = source("");
  unnamed.play();
  EXPECT_EQ(engine->log().count("no clip set"), 1);
  EXPECT_TRUE(engine->take_errors().empty());
}

TEST_F(Sources, VolumeFieldIsFollowedAndAnOutOfRangeOneReportedOnce) {
  AudioSource& s = source("quarter", true);
  s.play();
  engine->run_frame(0.01f);
  s.volume = 0.5f;
  // Assigning the field does nothing by itself; the source passes it on to the mixer during a
  // frame, and the mixer then ramps to it.
  engine->run_frame(0.01f);
  mixer.mix(std::vector<float>(2 * AudioMixer::kRampFrames).data(), AudioMixer::kRampFrames);
  std::vector<float> out(2);
  mixer.mix(out.data(), 1);
  // The clip's 0.3 at half volume.
  EXPECT_FLOAT_EQ(out[0], 0.15f);

  s.volume = 4;
  engine->run_frame(0.01f);
  engine->run_frame(0.01f);
  // Two frames and a new play all meet the bad volume, and together they may log only one line.
  s.play();
  EXPECT_EQ(engine->log().count("volume 4 is outside 0..1; using 1"), 1);
  mixer.mix(std::vector<float>(2 * AudioMixer::kRampFrames).data(), AudioMixer::kRampFrames);
  mixer.mix(out.data(), 1);
  EXPECT_FLOAT_EQ(out[0], 0.3f);
}

// The object goes while its clip sounds: the voice fades and ends with no
// component behind it (the sanitizers would catch a read of the freed source).
TEST_F(Sources, RemovingTheObjectEndsItsVoices) {
  GameObject* o = engine->create_object("Speaker");
  AudioSource& s = source_on(*o, "claw_hum", true);
  s.play();
  // A one-shot would outlive stop(), and the applause lasts well over a second, so only the
  // removal of its object can end it within the frames mixed here.
  s.play_one_shot("applause");
  engine->run_frame(0.01f);
  engine->remove(*o);
  engine->run_frame(0.01f);
  EXPECT_EQ(engine->find("Speaker"), nullptr);
  std::vector<float> out(2 * 1024);
  mixer.mix(out.data(), 1024);
  EXPECT_EQ(mixer.voice_count(), 0);
  // The buffer above still holds the fade; this one is mixed entirely after it and has to be
  // silent throughout.
  mixer.mix(out.data(), 1024);
  for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST_F(Sources, EnginePauseSilencesTheMixer) {
  source("claw_hum", true).play();
  std::vector<float> out(2 * 1024);
  engine->pause();
  mixer.mix(out.data(), 1024);  // fades out
  mixer.mix(out.data(), 64);
  // The last call wrote 64 frames, that is 128 samples; the rest of the buffer still holds the
  // fade and is left out.
  for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(out[i], 0.0f);
  engine->resume();
  mixer.mix(out.data(), 1024);
  // One nonzero sample is enough, because the fade in starts from zero and the hum itself crosses
  // zero.
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](float v) { return v != 0; }));
}

// As authored: fields from the scene, play on start, and `stop` bound to a button.
TEST(AudioScene, SourceFromSceneFileStartsAndStopsThroughABinding) {
  app::TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  std::ofstream(dir.path() / "scenes" / "jukebox.scene") << "scene jukebox\n"
                                                            "object Speaker\n"
                                                            "  component AudioSource\n"
                                                            "    clip motor_up\n"
                                                            "    volume 0.25\n"
                                                            "    loop true\n"
                                                            "    play_on_start true\n"
                                                            "object Off\n"
                                                            "  component Button\n"
                                                            "    on_click AudioSource.stop\n";
  auto engine = test::make_engine(dir.path());
  ASSERT_EQ(engine->load_scene_now("jukebox"), "");
  auto* s = engine->find("Speaker")->get<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->clip, "motor_up");
  EXPECT_FLOAT_EQ(s->volume, 0.25f);
  // The first frame starts the components, and play_on_start acts only then.
  engine->run_frame(0.02f);
  EXPECT_TRUE(s->is_playing());
  auto* off = engine->find("Off")->get<Button>();
  // A press and a release inside the button make a click. The binding names no object and Off has
  // no source of its own, so the stop has to find the one on Speaker.
  off->pointer_down();
  off->pointer_up(true);
  EXPECT_FALSE(s->is_playing());
  EXPECT_TRUE(engine->take_errors().empty());
}

// A scene's clips are made while it loads, so a first play (a claw's first
// drop) costs its frame no synthesis: whether a source names the clip or any
// other text field of a component does; texts naming no clip are passed over.
TEST(AudioScene, ClipsTheSceneNamesAreMadeWhileItLoadsAndOnlyOnce) {
  // Static, so that the recipes' lambdas can count without capturing anything. They are set to
  // zero separately below because a repeated run in the same process would find the old counts.
  static int made_main = 0, made_shot = 0, made_unused = 0;
  made_main = made_shot = made_unused = 0;
  static constexpr ClipRecipe kRecipes[] = {
      {"main_clip", false, [](int rate) { return (++made_main, synth::silence(0.01f, rate)); }},
      {"shot_clip", false, [](int rate) { return (++made_shot, synth::silence(0.01f, rate)); }},
      {"unused_clip", false, [](int rate) { return (++made_unused, synth::silence(0.01f, rate)); }},
  };
  app::TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  std::ofstream(dir.path() / "scenes" / "booth.scene") << "scene booth\n"
                                                         "object Speaker\n"
                                                         "  component AudioSource\n"
                                                         "    clip main_clip\n"
                                                         "object Label\n"
                                                         "  component Text\n"
                                                         "    text shot_clip\n"
                                                         "object Other\n"
                                                         "  component Text\n"
                                                         "    text booth\n";
  auto engine = test::make_engine(dir.path());
  // The recipes must be known before the scene loads, as loading looks up the scene's texts among
  // them. An empty result means that no name was refused.
  ASSERT_TRUE(engine->audio().clips().add_recipes(kRecipes).empty());
  ASSERT_EQ(engine->load_scene_now("booth"), "");
  EXPECT_EQ(made_main, 1);
  // This clip is named only by a Text component, and the text "booth" in another one matches no
  // clip and raises no error.
  EXPECT_EQ(made_shot, 1);
  EXPECT_EQ(made_unused, 0) << "a clip no scene names waits for its first use";
  engine->find("Speaker")->get<AudioSource>()->play();
  engine->find("Speaker")->get<AudioSource>()->play_one_shot("shot_clip");
  engine->run_frame(0.02f);
  // The second load names the same clips, and neither it nor the plays before it may run a recipe
  // again.
  ASSERT_EQ(engine->load_scene_now("booth"), "");
  EXPECT_EQ(made_main, 1) << "made once for the library's life";
  EXPECT_EQ(made_shot, 1);
  EXPECT_TRUE(engine->take_errors().empty());
}

// ---------------------------------------------------------------- device

// Sets SDL_AUDIODRIVER for one test and puts back what was there.
class AudioDriver {
 public:
  explicit AudioDriver(const char* name) {
    // Copied into a string at once, because the pointer from getenv() may no longer be valid after
    // the setenv() below.
    if (const char* v = std::getenv("SDL_AUDIODRIVER")) saved_ = v;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~AudioDriver() {
    // Empty means that the variable was not set at all, so it is removed again; one that was set
    // to an empty text is put back as such.
    if (saved_)
      setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::optional<std::string> saved_;
};

TEST(AudioDevice, DummyDriverPullsFromTheMixer) {
  // Declared before the device is opened, since SDL looks at the variable when it chooses its
  // driver.
  AudioDriver driver("dummy");
  AudioMixer mixer;
  content::add_sounds(mixer.clips());
  Log log;
  auto device = AudioDevice::open(mixer, log);
  ASSERT_NE(device, nullptr) << (log.lines().empty() ? "" : log.lines().back());
  EXPECT_EQ(device->driver(), "dummy");
  EXPECT_EQ(mixer.rate(), device->rate()) << "the mixer runs at the device's own rate";
  EXPECT_TRUE(device->keep_alive());
  mixer.play_main(mixer.new_source(), *mixer.clips().get("claw_hum"), 1, true);
  // A guard against a hang, not a speed check: the dummy driver calls back in real time.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (device->callbacks() < 3 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop above also ends when time runs out, so this is the check that decides.
  EXPECT_GE(device->callbacks(), 3u);
  // Closes the device while the mixer and the log still exist, so that the last check covers
  // closing as well.
  device.reset();
  EXPECT_EQ(log.count("no audio device"), 0);
}

TEST(AudioDevice, UnknownDriverRunsSilentWithOneLine) {
  AudioDriver driver("no_such_driver");
  AudioMixer mixer;
  Log log;
  EXPECT_EQ(AudioDevice::open(mixer, log), nullptr);
  // One line in all: a failed open must not log more than a single message.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr("no audio device ("));
  EXPECT_THAT(log.lines()[0], HasSubstr("running silent"));
  // And the next open works again once a driver exists.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The guard above still holds the value from before the test, so its destructor undoes this
  // second change too.
  EXPECT_NE(AudioDevice::open(mixer, log), nullptr);
}

}  // namespace
