// The game's sound as a player meets it: the order of the mix (measured on
// the same renders `purumochi sounds` writes), clicks that a scene change does
// not cut and buttons that never stay silent, and output at another rate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "app/sound_report.h"
#include "audio/audio_mixer.h"
#include "audio/biquad.h"
#include "audio/loudness.h"
#include "data/dosimo.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "ui/ui.h"

namespace {

using namespace pm;

// ---------------------------------------------------------------- levels

const std::map<std::string, SoundLevels>& game_levels() {
  // Rendered and measured once, on the first call, then shared by the tests that ask for levels. A
  // render error is therefore reported in whichever test runs first.
  static const std::map<std::string, SoundLevels> levels = [] {
    app::SoundReportOptions o;
    std::string error;
    std::map<std::string, SoundLevels> out;
    for (const auto& r : app::render_sounds(o, error))
      out[r.name] = measure_levels(r.samples, AudioMixer::kChannels, o.rate);
    EXPECT_EQ(error, "");
    return out;
  }();
  return levels;
}

TEST(GameMix, TheWinStandsOverEverySoundAndTheClickIsQuietButThere) {
  const auto& levels = game_levels();
  ASSERT_TRUE(levels.count("fanfare"));
  const double win = levels.at("fanfare").momentary;
  for (const auto& [name, l] : levels) {
    // The mixes are left out here because they are held to limits of their own in the next test.
    if (name == "fanfare" || name.starts_with("mix:")) continue;
    SCOPED_TRACE(name);
    EXPECT_LE(l.momentary, win - 4) << "at least 4 LU under the win";
  }
  const double click = levels.at("click").momentary;
  // Together the two limits leave the click a window: with a win at -12, it has to lie between -30
  // and -22, and the other sounds at -16 or below.
  EXPECT_LE(click, win - 10);
  EXPECT_GE(click, -30.0) << "present";
}

TEST(GameMix, NoMixReachesFullScaleOrMinusOneDbTruePeakAtFullMaster) {
  const auto& levels = game_levels();
  for (const char* name : {"mix:win", "mix:win_s", "mix:miss"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(levels.count(name));
    EXPECT_EQ(levels.at(name).fullscale, 0);
    // True peak estimates the waveform between the samples, so it can exceed the limit even when
    // no single sample is at full scale.
    EXPECT_LE(levels.at(name).true_peak_db, -1.0);
    EXPECT_GT(levels.at(name).momentary, -20.0) << "and still loud";
  }
}

// What the small speaker of a phone gives back: little under a few hundred hertz.
double loss_through_high_pass_db(const std::vector<float>& interleaved) {
  Biquad speaker = Biquad::high_pass(400, 0.707, 48000);
  double before = 0, after = 0;
  // The samples are interleaved stereo, so a step of 2 feeds only the left channel through the
  // filter; mixing both into one filter state would spoil the result.
  for (std::size_t i = 0; i < interleaved.size(); i += 2) {
    const double x = interleaved[i], y = speaker.step(x);
    before += x * x, after += y * y;
  }
  // The loss is a ratio of energies, so the limit of 6 dB used below means that about a quarter of
  // the energy must survive the filter.
  return 10 * std::log10(before / after);
}

TEST(GameMix, TheClawsLoopsCarryOnAPhoneSpeaker) {
  app::SoundReportOptions o;
  std::string error;
  for (const auto& r : app::render_sounds(o, error)) {
    if (r.name != "claw_hum" && r.name != "motor_down" && r.name != "motor_up") continue;
    SCOPED_TRACE(r.name);
    EXPECT_LT(loss_through_high_pass_db(r.samples), 6.0);
  }
}

// ---------------------------------------------------------------- clicks

struct Clicks : ::testing::Test {
  // Declared before the engine so that it is destroyed after it: the data folder has to outlive
  // the engine that uses it.
  app::TempDir dir;
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    app::RuntimeOptions options;
    options.data_dir = dir.path();
    engine = app::make_engine(options);
    ASSERT_EQ(app::boot(*engine), "");
    engine->run_frame(1 / 60.0f);
  }
  void go_to(const std::string& scene) {
    ASSERT_EQ(engine->load_scene_now(scene), "");
    engine->run_frame(1 / 60.0f);
  }
  // Presses and lets go of the button, as a finger does; the clips that started meanwhile.
  std::vector<std::string> click(const std::string& name) {
    const auto found = engine->find_all(name);
    GameObject* o = found.empty() ? nullptr : found.front();
    EXPECT_NE(o, nullptr) << name;
    auto* b = o ? o->get<Button>() : nullptr;
    EXPECT_NE(b, nullptr) << name;
    // The expectations above do not stop the function, so a missing button returns no clips here
    // instead of being dereferenced.
    if (!b) return {};
    // The played list is only read, never cleared; remembering its size beforehand separates this
    // click's clips from earlier ones.
    const std::size_t before = engine->audio().played().size();
    b->pointer_down();
    b->pointer_up(true);
    std::vector<std::string> clips;
    for (std::size_t i = before; i < engine->audio().played().size(); ++i)
      clips.push_back(engine->audio().played()[i].clip);
    return clips;
  }
};

TEST_F(Clicks, AClickThatChangesTheSceneSoundsToItsEnd) {
  AudioMixer& mixer = engine->audio();
  EXPECT_THAT(click("PlayButton"), ::testing::ElementsAre("click")) << "its own click, and no second one";
  // The scene change is not complete when the click returns, so a few frames are run before the
  // new scene is checked.
  for (int i = 0; i < 3; ++i) engine->run_frame(1 / 60.0f);
  ASSERT_EQ(engine->active_scene(), "stage1_n");
  // The lobby's source is gone; the click is 40 ms (1920 frames) long and plays on.
  std::vector<float> out(2 * 1024);
  // Mixing 1024 frames stays short of the click's 1920, so its voice must still be counted
  // afterwards.
  mixer.mix(out.data(), 1024);
  EXPECT_EQ(mixer.voice_count(AudioMixer::kUiSource), 1);
}

TEST_F(Clicks, EveryButtonThatActsMakesASound) {
  struct Case {
    const char* scene;
    const char* button;
  };
  for (Case c : {Case{"saisyo", "NoticeClose"}, Case{"saisyo", "BookClose"}, Case{"stage1_n", "ResultClose"},
                 Case{"stage1_n", "MissClose"}, Case{"stage1_n", "ConfirmYes"}}) {
    SCOPED_TRACE(c.button);
    // The scene is loaded only when it differs from the active one, so neighbouring cases of one
    // scene run in the same instance, each after the clicks before it.
    if (engine->active_scene() != c.scene) go_to(c.scene);
    EXPECT_THAT(click(c.button), ::testing::ElementsAre("click"));
  }
}

TEST_F(Clicks, ASaleThatPaysRingsTheCoin) {
  auto* tally = engine->find("Lobby")->get<data::dosimo>();
  ASSERT_NE(tally, nullptr);
  // Exactly one item is put in stock, so the first sale uses it up and the second press has
  // nothing to sell.
  tally->gomi[1] = 1;
  EXPECT_THAT(click("SellButton1"), ::testing::ElementsAre("click", "coin"));
  EXPECT_THAT(click("SellButton1"), ::testing::ElementsAre("click")) << "none left: nothing paid";
}

// ---------------------------------------------------------------- rate

// The frequency of a sine from its rising zero crossings (interpolated), and
// how far the signal is from the best-fitting sine at that frequency.
struct SineFit {
  // Both fields stay 0 when there are too few crossings to measure, which fails the pitch and the
  // noise check alike.
  double hz = 0, sinad_db = 0;
};

SineFit fit_sine(const std::vector<float>& x, int rate) {
  std::vector<double> crossings;
  // A crossing is placed by linear interpolation: samples of -0.25 and 0.75 put it 0.25 of a
  // sample after the first. Testing below zero and then at or above zero counts a sample of
  // exactly 0 once.
  for (std::size_t i = 1; i < x.size(); ++i)
    if (x[i - 1] < 0 && x[i] >= 0) crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
  SineFit fit;
  if (crossings.size() < 3) return fit;
  // N crossings enclose N - 1 whole periods, so five crossings spread over 192 samples at 48000
  // give 4 * 48000 / 192 = 1000 Hz.
  fit.hz = static_cast<double>(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
  // Least squares for a sin + b cos + c at that frequency.
  double m[3][4] = {};
  // Builds the normal equations: the first three columns sum the products of the basis functions,
  // and the fourth sums their products with the signal.
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = 2 * std::numbers::pi * fit.hz * static_cast<double>(i) / rate;
    const double v[3] = {std::sin(t), std::cos(t), 1};
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) m[r][k] += v[r] * v[k];
      m[r][3] += v[r] * x[i];
    }
  }
  // Gauss-Jordan elimination clears each column in every row but its own, leaving a diagonal
  // matrix, so each unknown is then a single division.
  for (int p = 0; p < 3; ++p)
    for (int r = 0; r < 3; ++r) {
      if (r == p) continue;
      // The factor is saved before the inner loop, which overwrites m[r][p] and would otherwise
      // change it half-way through the row.
      const double f = m[r][p] / m[p][p];
      for (int k = 0; k < 4; ++k) m[r][k] -= f * m[p][k];
    }
  const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], c = m[2][3] / m[2][2];
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = 2 * std::numbers::pi * fit.hz * static_cast<double>(i) / rate;
    // The constant c is kept out of the signal but subtracted from the residue, so a plain offset
    // counts neither as tone nor as noise.
    const double s = a * std::sin(t) + b * std::cos(t);
    signal += s * s;
    noise += (x[i] - s - c) * (x[i] - s - c);
  }
  fit.sinad_db = 10 * std::log10(signal / noise);
  return fit;
}

TEST(OutputRate, AtTheDevicesRateAToneKeepsItsPitchAndIsClean) {
  // The clip is one second of 1000 Hz at whatever rate is asked for. That is a whole number of
  // cycles, so its end meets its start without a jump when it repeats.
  static constexpr ClipRecipe kTone[] = {{"tone", true, [](int rate) {
                                            synth::Buffer b(static_cast<std::size_t>(rate));
                                            for (std::size_t i = 0; i < b.size(); ++i)
                                              b[i] = 0.5f * static_cast<float>(std::sin(
                                                         2 * std::numbers::pi * 1000 * static_cast<double>(i) / rate));
                                            return b;
                                          }}};
  for (int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    AudioMixer mixer;
    mixer.clips().add_recipes(kTone);
    mixer.play_main(mixer.new_source(), *mixer.clips().get("tone"), 1, true);
    std::vector<float> block(2 * 1024);
    mixer.mix(block.data(), 1024);
    // The device offers its rate once the tone already plays: it plays on at the new one.
    mixer.set_rate(rate);
    ASSERT_EQ(mixer.rate(), rate);
    std::vector<float> left;
    // Forty pulls give 40960 frames, about 0.93 s at 44100 and 0.85 s at 48000. The block mixed
    // before the rate change is not part of the measurement.
    for (int pulls = 0; pulls < 40; ++pulls) {
      mixer.mix(block.data(), 1024);
      for (int f = 0; f < 1024; ++f) left.push_back(block[2 * static_cast<std::size_t>(f)]);
    }
    const SineFit fit = fit_sine(left, rate);
    EXPECT_NEAR(fit.hz, 1000, 1.0) << "within 0.1%";
    // 60 dB means that whatever is not the fitted sine holds at most a millionth of its energy.
    EXPECT_GE(fit.sinad_db, 60);
  }
}

}  // namespace
