/*
 * Connects the settings panel to the settings store and the mixer. The free functions read a
 * stored value and bring it into its range; the buttons and toggles compute a new value and pass
 * it to write(), which stores it, saves, sets the mixer and redraws the panel. The panel keeps no
 * copy of a setting, so what it shows is read back from the store, on each update as well.
 */
#include "services/player_settings.h"

#include <algorithm>
#include <string>

#include "audio/audio_mixer.h"
#include "engine/engine.h"
#include "engine/scene_refs.h"
#include "storage/settings_store.h"

namespace pm::services {

using namespace settings_keys;

// An absent key, or one holding text, reads as full volume; a stored 15 reads as 10 and a stored
// -3 as 0.
int stored_sound_volume(const SettingsStore& store) {
  return std::clamp<int>(store.get_int(kSoundVolume, kMaxSoundVolume), 0, kMaxSoundVolume);
}
bool stored_muted(const SettingsStore& store) { return store.get_int(kSoundMuted, 0) != 0; }
bool stored_fullscreen(const SettingsStore& store) { return store.get_int(kFullscreen, 0) != 0; }
// Clamped but not rounded to a step: a stored 110 stays 110, and bigger() then makes it 135.
int stored_window_scale(const SettingsStore& store) {
  return std::clamp<int>(store.get_int(kWindowScale, 100), kMinWindowScale, kMaxWindowScale);
}

void PlayerSettings::describe(TypeBuilder<PlayerSettings>& t) {
  t.field("volume_text", &PlayerSettings::volume_text)
      .field("mute", &PlayerSettings::mute)
      .field("fullscreen", &PlayerSettings::fullscreen)
      .field("scale_text", &PlayerSettings::scale_text)
      .op("louder", &PlayerSettings::louder)
      .op("quieter", &PlayerSettings::quieter)
      .op("mute_changed", &PlayerSettings::mute_changed)
      .op("fullscreen_changed", &PlayerSettings::fullscreen_changed)
      .op("bigger", &PlayerSettings::bigger)
      .op("smaller", &PlayerSettings::smaller);
}

std::string PlayerSettings::check_scene(const BuiltScene&) const { return unset_scene_references(*this); }

void PlayerSettings::awake() {
  apply_sound();
  show_values();
}

// F11 changes the stored fullscreen behind the panel's back: follow the store.
void PlayerSettings::update(float) { show_values(); }

void PlayerSettings::louder() {
  write(kSoundVolume, std::min(stored_sound_volume(engine().store()) + 1, kMaxSoundVolume));
}
void PlayerSettings::quieter() { write(kSoundVolume, std::max(stored_sound_volume(engine().store()) - 1, 0)); }
void PlayerSettings::mute_changed() { write(kSoundMuted, mute->value ? 1 : 0); }
void PlayerSettings::fullscreen_changed() { write(kFullscreen, fullscreen->value ? 1 : 0); }
// The cap can shorten the last step: 290 goes to 300, not 315, and smaller() then gives 275.
void PlayerSettings::bigger() {
  write(kWindowScale, std::min(stored_window_scale(engine().store()) + kWindowScaleStep, kMaxWindowScale));
}
void PlayerSettings::smaller() {
  write(kWindowScale, std::max(stored_window_scale(engine().store()) - kWindowScaleStep, kMinWindowScale));
}

void PlayerSettings::write(const char* key, std::int32_t value) {
  engine().store().set_int(key, value);
  (void)engine().save_store();  // a failed save is retried and shown by the save notice
  // The readers see a staged value before it is saved, so the mixer and the panel follow the
  // change even when the save fails.
  apply_sound();
  show_values();
}

void PlayerSettings::apply_sound() {
  const SettingsStore& store = engine().store();
  // The cast comes before the division: 7 gives 0.7, where whole numbers would give 0 for every
  // level below 10.
  engine().audio().set_player_volume(static_cast<float>(stored_sound_volume(store)) / kMaxSoundVolume);
  engine().audio().set_muted(stored_muted(store));
}

void PlayerSettings::show_values() {
  const SettingsStore& store = engine().store();
  volume_text->text = std::to_string(stored_sound_volume(store));
  mute->value = stored_muted(store);
  fullscreen->value = stored_fullscreen(store);
  scale_text->text = std::to_string(stored_window_scale(store)) + "%";
}

}  // namespace pm::services
