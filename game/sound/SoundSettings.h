// SoundSettings: the player's sound choices (effects volume, music volume, mute), kept in
// the persistent key-value store so that they hold after a restart. The host may set the
// volumes for one run (LaunchOptions); those win over the kept ones and are not saved.
// The key M toggles the mute on every screen.
#pragma once

namespace SoundSettings {

inline constexpr const char* kEffectsVolumeKey = "soundEffectsVolume";
inline constexpr const char* kMusicVolumeKey = "soundMusicVolume";
inline constexpr const char* kMutedKey = "soundMuted";
inline constexpr float kDefaultEffectsVolume = 1.0f;
inline constexpr float kDefaultMusicVolume = 0.8f;

// Hands the kept settings (and the host's one-run volumes) to the audio engine.
void apply();
// Flips the mute and keeps the new state.
void toggleMute();
// Listens for the key M from now on, whatever the screen (a second launch registers it again).
void listenForMuteKey();

}  // namespace SoundSettings
