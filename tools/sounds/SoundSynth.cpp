/*
 * Turns a parsed recipe into 16-bit samples. synthesise adds the notes one after another into a
 * single mix of doubles, fades the end unless the recipe loops, and only then measures the loudest
 * value and scales to the peak. For each note renderNote makes its own oscillators and filter and
 * steps them in time order, since both carry state from one sample to the next; the envelope is
 * worked out afresh from the time.
 */
#include "tools/sounds/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace sounds {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEndFadeSeconds = 0.005;  // a cut-off sound still ends without a click

// PolyBLEP: rounds the jump of a saw or square wave over one sample, which keeps the
// harmonics above the sample rate's half from folding back as noise.
double polyBlep(double phase, double step) {
    // Just after the jump the correction runs from -1 at phase 0 to 0 one step later; just before
    // it, the other branch climbs from 0 to 1. A saw, which subtracts this, so meets at 0 from
    // both sides.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Oscillator {
public:
    Oscillator(Wave w, double d, unsigned seed) : wave(w), duty(d), noiseState(seed * 2654435761u + 1u) {}

    double next(double frequency, double sampleRate) {
        // Held to half a cycle a sample, so that one subtraction is enough to wrap the phase and
        // the two branches of polyBlep do not overlap.
        const double step = std::min(frequency / sampleRate, 0.5);
        double value = 0.0;
        switch (wave) {
            case Wave::Sine: value = std::sin(2.0 * kPi * phase); break;
            case Wave::Triangle: value = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
            case Wave::Saw: value = 2.0 * phase - 1.0 - polyBlep(phase, step); break;
            case Wave::Square: {
                // Moves the falling edge to 0, where polyBlep expects a jump: with a duty of 0.25,
                // phase 0.25 gives 1.0 and wraps to 0.
                double shifted = phase + 1.0 - duty;
                if (shifted >= 1.0) shifted -= 1.0;
                value = (phase < duty ? 1.0 : -1.0) + polyBlep(phase, step) - polyBlep(shifted, step);
                break;
            }
            case Wave::Noise: {
                // A xorshift generator stays at 0 once its state is 0; the 1 added in the
                // constructor keeps seed 0 from starting there.
                noiseState ^= noiseState << 13;
                noiseState ^= noiseState >> 17;
                noiseState ^= noiseState << 5;
                value = static_cast<double>(noiseState) / 2147483648.0 - 1.0;
                break;
            }
        }
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
        return value;
    }

private:
    Wave wave;
    double duty;
    double phase = 0.0;
    uint32_t noiseState;
};

// A state-variable filter in its trapezoidal form: stable while its cutoff moves.
class Filter {
public:
    double next(double input, FilterKind kind, double cutoff, double resonance, double sampleRate) {
        // The tangent runs off to infinity at half the sample rate, hence the limit at 0.45 of it.
        const double g = std::tan(kPi * std::min(cutoff, 0.45 * sampleRate) / sampleRate);
        const double k = 1.0 / resonance;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = input - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        switch (kind) {
            case FilterKind::LowPass: return v2;
            case FilterKind::BandPass: return v1;
            case FilterKind::HighPass: return input - k * v1 - v2;
            case FilterKind::None: break;
        }
        return input;
    }

private:
    double ic1 = 0.0;
    double ic2 = 0.0;
};

// Level at `t` seconds into a note that lasts `duration` before its release.
double envelope(const Instrument& in, double t, double duration) {
    auto held = [&](double at) {
        if (at < in.attack) return at / in.attack;
        if (in.decay <= 0.0) return in.sustain;
        const double x = (at - in.attack) / in.decay;
        if (x >= 1.0) return in.sustain;
        // An exponential fall, shifted and scaled to reach exactly 0 at x = 1 rather than stop at
        // exp(-5). At x = 0.5 with a sustain of 0.5, curve is about 0.076 and the level 0.538.
        const double curve = (std::exp(-5.0 * x) - std::exp(-5.0)) / (1.0 - std::exp(-5.0));
        return in.sustain + (1.0 - in.sustain) * curve;
    };
    if (t < duration) return held(t);
    if (in.release <= 0.0) return 0.0;
    const double released = (t - duration) / in.release;
    // Falls from the level reached at the note's end, not from the sustain level: with an attack
    // of 0.1 s and a duration of 0.05 s it starts at 0.5, without a jump.
    return released >= 1.0 ? 0.0 : held(duration) * (1.0 - released);
}

void renderNote(const Note& note, const Recipe& recipe, std::vector<double>& mix) {
    const Instrument& in = *note.instrument;
    const double rate = recipe.sampleRate;
    const auto total = static_cast<int64_t>(mix.size());
    const auto first = static_cast<int64_t>(std::llround(note.start * rate));
    const auto count = static_cast<int64_t>(std::ceil((note.duration + in.release) * rate));
    Oscillator main(in.wave, in.duty, note.seed);
    Oscillator second(in.wave, in.duty, note.seed + 7919u);
    Filter filter;
    const double cutoffEnd = in.cutoffEnd > 0.0 ? in.cutoffEnd : in.cutoff;
    const double detuneRatio = std::pow(2.0, in.detune / 1200.0);
    for (int64_t i = 0; i < count; ++i) {
        int64_t at = first + i;
        if (at >= total) {
            if (!recipe.loop) break;
            at %= total;
        }
        const double t = static_cast<double>(i) / rate;
        // Stays at 1 through the release, so the glide and the cutoff keep their end values there.
        const double progress = note.duration > 0.0 ? std::min(t / note.duration, 1.0) : 1.0;
        double cents = in.glide * 100.0 * progress;
        if (in.vibratoDepth > 0.0) cents += in.vibratoDepth * std::sin(2.0 * kPi * in.vibratoRate * t);
        const double frequency = cents == 0.0 ? note.frequency : note.frequency * std::pow(2.0, cents / 1200.0);
        double value = main.next(frequency, rate);
        if (in.detune != 0.0) value = 0.5 * (value + second.next(frequency * detuneRatio, rate));
        if (in.filter != FilterKind::None) {
            // The cutoff moves by equal ratios, as pitch does: from 400 to 1600 Hz, halfway is
            // 800.
            const double cutoff = cutoffEnd == in.cutoff ? in.cutoff : in.cutoff * std::pow(cutoffEnd / in.cutoff, progress);
            value = filter.next(value, in.filter, cutoff, in.resonance, rate);
        }
        mix[static_cast<std::size_t>(at)] += value * envelope(in, t, note.duration) * in.gain * note.gain;
    }
}

}  // namespace

std::vector<int16_t> synthesise(const Recipe& recipe) {
    // At least one sample, since renderNote takes positions modulo the size.
    const auto total = static_cast<std::size_t>(std::max<int64_t>(1, std::llround(recipe.length * recipe.sampleRate)));
    std::vector<double> mix(total, 0.0);
    for (const Note& note : recipe.notes) renderNote(note, recipe, mix);
    if (!recipe.loop) {
        const auto fade = std::min(total, static_cast<std::size_t>(kEndFadeSeconds * recipe.sampleRate));
        // Runs backwards from the last sample, which is multiplied by 0; at 44100 Hz the fade
        // covers 220 samples.
        for (std::size_t i = 0; i < fade; ++i) mix[total - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    }
    double loudest = 0.0;
    for (const double value : mix) loudest = std::max(loudest, std::fabs(value));
    // A silent mix gets scale 0 instead of a division by 0.
    const double scale = loudest > 0.0 ? recipe.peak / loudest : 0.0;
    std::vector<int16_t> samples(total);
    for (std::size_t i = 0; i < total; ++i) {
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * scale * 32767.0), -32767L, 32767L));
    }
    return samples;
}

}  // namespace sounds
