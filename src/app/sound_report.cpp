/*
 * Renders the game's sounds offline, faster or slower than real time, and reports how loud they
 * are. report_sounds makes the output directory, has render_sounds produce the samples, then lets
 * report write and measure each one. render_sounds uses an Engine only to load scenes and read
 * their AudioSource settings; the audio itself comes from a new AudioMixer for each clip or mix.
 * The first error in rendering discards the whole set, whereas a failed WAV file does not stop the
 * others.
 */
#include "app/sound_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_mixer.h"
#include "audio/audio_source.h"
#include "audio/loudness.h"
#include "audio/wav_file.h"
#include "content/register.h"
#include "content/sound_recipes.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace pm::app {

namespace {
constexpr int kBlock = 1024;        // frames per pull, as the device pulls
constexpr float kLoopSeconds = 3;   // how long a loop is rendered
// Extra time after a one-shot, so that the render does not stop right on the clip's last frame.
constexpr float kTailSeconds = 0.1f;

// A sound source of the scene, as the renderer plays it.
struct Speaker {
  std::string clip, alt_clip;
  float volume = 1;
  bool loop = false;
  // 0 means no mixer source yet; render_mix asks for one at the first step that uses the speaker.
  AudioMixer::SourceId id = 0;
};

using Render = RenderedSound;

// Appends exactly the frames asked for: 2500 are pulled as 1024, 1024 and 452. A frame is
// kChannels floats, so the short last block copies only its filled part.
void pull(AudioMixer& mixer, std::vector<float>& out, std::size_t frames) {
  std::vector<float> block(static_cast<std::size_t>(kBlock) * AudioMixer::kChannels);
  while (frames > 0) {
    const int n = static_cast<int>(std::min<std::size_t>(frames, kBlock));
    mixer.mix(block.data(), n);
    out.insert(out.end(), block.begin(), block.begin() + n * AudioMixer::kChannels);
    frames -= static_cast<std::size_t>(n);
  }
}

// A new mixer for each render keeps a sound still playing in one from leaking into the next.
std::unique_ptr<AudioMixer> new_mixer(const SoundReportOptions& o) {
  auto mixer = std::make_unique<AudioMixer>(o.rate);
  content::add_sounds(mixer->clips());
  mixer->set_master_volume(o.master);
  return mixer;
}

// The sources a scene's objects carry, by object name.
std::map<std::string, Speaker, std::less<>> speakers_of(Engine& engine, const std::string& scene, std::string& error) {
  std::map<std::string, Speaker, std::less<>> out;
  error = engine.load_scene_now(scene);
  if (!error.empty()) return out;
  // emplace keeps the first object of a given name; later ones with the same name are ignored.
  for (GameObject* o : engine.objects())
    if (auto* s = o->get<AudioSource>())
      out.emplace(o->name(), Speaker{s->clip, s->alt_clip, s->volume, s->loop});
  return out;
}

Render render_clip(const SoundReportOptions& o, const std::string& name,
                   const std::map<std::string, Speaker, std::less<>>& speakers) {
  auto mixer = new_mixer(o);
  // The name comes from a mixer filled by the same add_sounds call, so the clip is there to
  // dereference below.
  const SoundClip* clip = mixer->clips().get(name);
  // At the volume of the scene's source that plays it (a one-shot's source plays at full volume).
  float volume = 1;
  // The map is ordered by object name, so when several sources share a clip, the first name in
  // that order sets the volume.
  for (const auto& [object, s] : speakers)
    if (s.clip == name || s.alt_clip == name) {
      volume = s.volume;
      break;
    }
  mixer->play_main(mixer->new_source(), *clip, volume, clip->loopable);
  Render r{name, {}};
  // A loop would not end by itself, so it gets a fixed length: 3 seconds at a rate of 48000 is
  // 144000 frames.
  const double seconds = clip->loopable ? kLoopSeconds : clip->seconds() + kTailSeconds;
  pull(*mixer, r.samples, static_cast<std::size_t>(seconds * o.rate));
  return r;
}

// speakers is taken by value on purpose: source ids written into it belong to this call's mixer
// and must not reach the next mix.
Render render_mix(const SoundReportOptions& o, const ScriptedMix& mix,
                  std::map<std::string, Speaker, std::less<>> speakers, std::string& error) {
  auto mixer = new_mixer(o);
  Render r{std::string(mix.name), {}};
  std::vector<MixStep> steps = mix.steps;
  // The loop below only moves forward in time, so steps must be in order; the stable sort keeps
  // steps at the same time as they were listed.
  std::stable_sort(steps.begin(), steps.end(), [](const MixStep& a, const MixStep& b) { return a.at < b.at; });
  std::size_t done = 0;
  for (const MixStep& step : steps) {
    auto it = speakers.find(step.source);
    if (it == speakers.end()) {
      error = std::string(mix.name) + ": the scene " + std::string(mix.scene) + " has no sound source '" +
              std::string(step.source) + "'";
      return r;
    }
    const auto at = static_cast<std::size_t>(static_cast<double>(step.at) * o.rate);
    // Renders the stretch up to this step before applying it. At 48000, steps at 0.5 and 1.25
    // seconds pull 24000 and then 36000 frames. Steps on the same frame pull nothing between them,
    // so they take effect together.
    if (at > done) pull(*mixer, r.samples, at - done), done = at;
    Speaker& s = it->second;
    if (!s.id) s.id = mixer->new_source();
    // play_alt falls back to the main clip when the source has no alternative. A stop also gets a
    // name here, but it is not looked up.
    const std::string name = step.action == MixStep::shot ? std::string(step.clip)
                             : step.action == MixStep::play_alt && !s.alt_clip.empty() ? s.alt_clip
                                                                                      : s.clip;
    const SoundClip* clip = step.action == MixStep::stop ? nullptr : mixer->clips().get(name);
    if (step.action != MixStep::stop && !clip) {
      error = std::string(mix.name) + ": no clip named '" + name + "'";
      return r;
    }
    switch (step.action) {
      case MixStep::play:
      case MixStep::play_alt: mixer->play_main(s.id, *clip, s.volume, s.loop); break;
      case MixStep::shot: mixer->play_one_shot(s.id, *clip, s.volume, 1); break;
      case MixStep::stop: mixer->stop_main(s.id); break;
    }
  }
  // The mix runs on to its stated length. If the last step lies beyond that, the render ends at
  // that step instead and nothing is cut.
  const auto end = static_cast<std::size_t>(static_cast<double>(mix.seconds) * o.rate);
  if (end > done) pull(*mixer, r.samples, end - done);
  return r;
}

std::string db(double v) {
  // Levels this low are taken as silence and printed as "-inf" rather than as a number.
  if (v <= -199) return "-inf";
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

bool report(const SoundReportOptions& o, const Render& r, std::ostream& out, std::ostream& err) {
  std::string file = r.name;
  // A name like "mix:a" becomes the file mix_a.wav, while the printed line keeps the colon.
  std::replace(file.begin(), file.end(), ':', '_');
  std::string error;
  if (!write_wav(o.dir / (file + ".wav"), r.samples, AudioMixer::kChannels, o.rate, error)) {
    err << "purumochi: " << error << "\n";
    return false;
  }
  const SoundLevels l = measure_levels(r.samples, AudioMixer::kChannels, o.rate);
  out << r.name << " peak=" << db(l.peak_db) << " true_peak=" << db(l.true_peak_db) << " fullscale=" << l.fullscale
      << " lufs=" << db(l.lufs) << " momentary=" << db(l.momentary) << "\n";
  return true;
}
}  // namespace

std::vector<RenderedSound> render_sounds(const SoundReportOptions& o, std::string& error) {
  std::vector<RenderedSound> out;
  TempDir data;
  RuntimeOptions runtime = o.runtime;
  // Replaces the caller's data directory in the copied options, so loading scenes does not touch
  // the player's store. The directory outlives the engine, which is declared after it.
  runtime.data_dir = data.path();
  auto engine = make_engine(runtime);
  engine->reset_process();
  const std::vector<ScriptedMix> mixes = scripted_mixes();
  // The first mix's scene also supplies the volumes for all the single clips, so there must be at
  // least one mix.
  std::string scene(mixes.front().scene);
  auto speakers = speakers_of(*engine, scene, error);
  if (!error.empty()) return {};
  // This mixer plays nothing; it exists to list the clip names.
  AudioMixer names(o.rate);
  content::add_sounds(names.clips());
  for (const std::string& name : names.clips().names()) out.push_back(render_clip(o, name, speakers));
  for (const ScriptedMix& mix : mixes) {
    // Loads a scene only when it differs from the previous mix's, so neighbouring mixes of one
    // scene share the speakers already read.
    if (mix.scene != scene) {
      scene = std::string(mix.scene);
      speakers = speakers_of(*engine, scene, error);
    }
    if (error.empty()) out.push_back(render_mix(o, mix, speakers, error));
    // Catches both a scene that failed to load and a mix that failed to render, and drops the
    // partial render with everything before it.
    if (!error.empty()) return {};
  }
  return out;
}

int report_sounds(const SoundReportOptions& o, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  // A directory that already exists is not an error here.
  std::filesystem::create_directories(o.dir, ec);
  if (ec) {
    err << "purumochi: cannot make " << o.dir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::string error;
  const std::vector<RenderedSound> sounds = render_sounds(o, error);
  if (!error.empty()) {
    err << "purumochi: " << error << "\n";
    return 1;
  }
  bool ok = true;
  // report stands left of && so that it still runs once ok is false; one unwritable file does not
  // keep the rest from being reported.
  for (const RenderedSound& r : sounds) ok = report(o, r, out, err) && ok;
  return ok ? 0 : 1;
}

}  // namespace pm::app
