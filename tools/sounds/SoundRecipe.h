// A sound recipe: the text from which pebble-sounds synthesises one sound. Instruments
// say how a note sounds (waveform, envelope, pitch glide, filter); notes and sequences
// say when each plays. docs/sound.md describes the format.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sounds {

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterKind { None, LowPass, BandPass, HighPass };

struct Instrument {
    std::string name;
    Wave wave = Wave::Sine;
    double duty = 0.5;        // square waves: the share of each period spent high
    double attack = 0.005;    // seconds from silence to full level
    double decay = 0.1;       // seconds from full level to the sustain level
    double sustain = 0.0;     // level held until the note's end (0..1)
    double release = 0.02;    // seconds from the note's end to silence
    double glide = 0.0;       // semitones the pitch moves over the note
    double detune = 0.0;      // cents of a second oscillator beside the first (0: none)
    double vibratoRate = 0.0;   // Hz
    double vibratoDepth = 0.0;  // cents
    FilterKind filter = FilterKind::None;
    double cutoff = 1000.0;     // Hz at the note's start
    double cutoffEnd = 0.0;     // Hz at the note's end (0: as at the start)
    double resonance = 0.7;     // filter Q
    double gain = 1.0;
};

struct Note {
    const Instrument* instrument = nullptr;  // into Recipe::instruments
    double start = 0.0;      // seconds
    double duration = 0.0;   // seconds before the release
    double frequency = 0.0;  // Hz (noise: ignored but for the filter)
    double gain = 1.0;
    unsigned seed = 1;       // noise
};

struct Recipe {
    int sampleRate = 44100;
    double length = 0.0;  // seconds
    bool loop = false;    // what rings past the end wraps round to the start
    double peak = 0.7;    // the loudest sample after normalising (0..1)
    std::vector<Instrument> instruments;  // reserved up front: notes point into it
    std::vector<Note> notes;
};

struct RecipeParse {
    std::optional<Recipe> recipe;
    std::string error;  // "LINE: what is wrong" when there is no recipe
};

RecipeParse parseRecipe(std::string_view text);

// "A4" = 440 Hz, "C#5", "Bb2", or a number of Hz; nothing for other text.
std::optional<double> parsePitch(std::string_view text);

}  // namespace sounds
