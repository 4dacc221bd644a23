// GameSound: the game's sounds by the moment they belong to, and the one place that
// names their files (docs/sound.md lists them). The effects are loaded at launch, so
// that playing one in a run reads and decodes nothing; the music follows the screen.
#pragma once

namespace GameSound {

enum class Effect {
    Swipe,          // the active block moves one row
    Coin,           // a coin is collected
    CrashStep,      // the next block's edge ends the run
    CrashObstacle,  // an obstacle ends the run
    ButtonTap,      // a menu button is pressed
    LevelStart,     // a level's first block becomes active
    SplashSting,    // the maker's logo appears
};

enum class Music {
    StartPage,  // the start page's calm loop
    Run,        // the loop of a run
};

const char* fileOf(Effect effect);
const char* fileOf(Music music);

void preloadEffects();
void play(Effect effect);
// Crossfades from whatever music plays; the same music again goes on undisturbed.
void playMusic(Music music);
// Fades the music out.
void stopMusic();

}  // namespace GameSound
