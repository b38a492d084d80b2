// The player's own settings, kept in the store: the sound's level and mute,
// and on the desktop fullscreen and the window's scale (the window reads
// those two keys each frame and follows them). The level and mute reach the
// mixer as soon as a scene with the settings is built.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm {
class SettingsStore;
}

namespace pm::services {

namespace settings_keys {
inline constexpr const char* kSoundVolume = "sound_volume";  // 0..10, default 10
inline constexpr const char* kSoundMuted = "sound_muted";    // 1: muted
inline constexpr const char* kFullscreen = "fullscreen";     // 1: fullscreen
inline constexpr const char* kWindowScale = "window_scale";  // percent of the window's size, 50..300
}  // namespace settings_keys

inline constexpr int kMaxSoundVolume = 10;
inline constexpr int kMinWindowScale = 50;
inline constexpr int kMaxWindowScale = 300;
inline constexpr int kWindowScaleStep = 25;

// The stored values, each brought back into its range (a damaged value never
// reaches the mixer or the window).
int stored_sound_volume(const SettingsStore& store);
bool stored_muted(const SettingsStore& store);
bool stored_fullscreen(const SettingsStore& store);
int stored_window_scale(const SettingsStore& store);

class PlayerSettings : public Component {
 public:
  static constexpr const char* kTypeName = "PlayerSettings";
  static void describe(TypeBuilder<PlayerSettings>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void awake() override;
  void update(float dt) override;

  void louder();
  void quieter();
  void mute_changed();
  void fullscreen_changed();
  void bigger();
  void smaller();

  Ref<Text> volume_text;
  Ref<Toggle> mute;
  Ref<Toggle> fullscreen;
  Ref<Text> scale_text;

 private:
  void write(const char* key, std::int32_t value);
  void apply_sound();
  void show_values();
};

}  // namespace pm::services
