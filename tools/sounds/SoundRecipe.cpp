/*
 * Turns the text of a sound recipe into instruments and notes timed in seconds, reading it once
 * from top to bottom. Parser::run cuts lines into words, and statement passes them to the code for
 * their keyword, which adds to one shared Recipe; Settings holds a line's key=value words until
 * they are taken. Order matters: an instrument must be defined before a note or seq names it, and
 * a tempo counts only for the lines after it. The first bad line ends the parse with its number
 * and a message.
 */
#include "tools/sounds/SoundRecipe.h"

#include <charconv>
#include <cmath>
#include <map>

#include "engine/core/Words.h"

namespace sounds {

namespace {

constexpr std::size_t kMaxInstruments = 64;
constexpr std::size_t kMaxNotes = 100000;
constexpr double kMaxLength = 120.0;  // seconds

// A '#' at the start of a word starts a comment; inside a word it is a sharp (F#4).
std::string_view withoutComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    }
    return line;
}

// The whole text must be a number. from_chars stops at the first character it cannot use, so "5s"
// yields 5 but is refused because end falls short of the text's end. It also reads "inf" and
// "nan", which the isfinite test turns away.
std::optional<double> parseNumber(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The key=value words after the first ones of a line.
struct Settings {
    // Keys and values are views of the recipe's characters, not copies, so the map is usable only
    // while that text lives.
    std::map<std::string_view, std::string_view> values;
    std::string error;

    // Splits each word at its first '=' and stops at the first word without a key. When a key is
    // repeated, the last value wins.
    static Settings of(const std::vector<std::string_view>& words, std::size_t from) {
        Settings settings;
        for (std::size_t i = from; i < words.size(); ++i) {
            const std::size_t eq = words[i].find('=');
            if (eq == std::string_view::npos || eq == 0) {
                settings.error = "expected key=value, got '" + std::string(words[i]) + "'";
                return settings;
            }
            settings.values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        return settings;
    }

    // Takes a number within [low, high]; false (with the error set) when it is not one.
    bool number(std::string_view key, double low, double high, double& out) {
        // A missing key counts as success and leaves out untouched, so the caller's default
        // stands. A key that is found is removed even if its value is bad, which lets leftover
        // treat what remains as unknown.
        const auto it = values.find(key);
        if (it == values.end()) return true;
        const auto value = parseNumber(it->second);
        values.erase(it);
        if (!value || *value < low || *value > high) {
            error = std::string(key) + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
            return false;
        }
        out = *value;
        return true;
    }

    // Call this after every known key has been taken; before that it would report valid settings
    // as unknown.
    bool leftover() {
        if (values.empty()) return false;
        error = "unknown setting '" + std::string(values.begin()->first) + "'";
        return true;
    }
};

std::optional<Wave> parseWave(std::string_view text) {
    static const std::map<std::string_view, Wave> waves{{"sine", Wave::Sine},     {"triangle", Wave::Triangle},
                                                        {"square", Wave::Square}, {"saw", Wave::Saw},
                                                        {"noise", Wave::Noise}};
    const auto it = waves.find(text);
    if (it == waves.end()) return std::nullopt;
    return it->second;
}

std::optional<FilterKind> parseFilter(std::string_view text) {
    static const std::map<std::string_view, FilterKind> filters{
        {"none", FilterKind::None}, {"low", FilterKind::LowPass}, {"band", FilterKind::BandPass}, {"high", FilterKind::HighPass}};
    const auto it = filters.find(text);
    if (it == filters.end()) return std::nullopt;
    return it->second;
}

class Parser {
public:
    RecipeParse run(std::string_view text) {
        // Notes keep pointers to elements of this vector, so it must never reallocate. Reserving
        // the full limit here, together with the size check in instrument, guarantees that.
        recipe.instruments.reserve(kMaxInstruments);
        std::size_t lineNumber = 0;
        while (!text.empty()) {
            // Counted before blank and comment lines are skipped, so the number in an error
            // matches the line in the text.
            ++lineNumber;
            const std::size_t newline = text.find('\n');
            std::string_view line = text.substr(0, newline);
            text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
            line = withoutComment(line);
            const std::vector<std::string_view> words = engine::splitWords(line);
            if (words.empty()) continue;
            if (!statement(words)) return {std::nullopt, std::to_string(lineNumber) + ": " + error};
        }
        // Length and notes can be judged only after the last line. A seq made up of rests alone
        // adds no note, so it does not satisfy the second check.
        if (recipe.length <= 0.0) return {std::nullopt, "the recipe gives no length"};
        if (recipe.notes.empty()) return {std::nullopt, "the recipe plays no note"};
        // Moved, not copied: a moved vector keeps its elements where they are, so the notes'
        // instrument pointers stay valid. In a copy they would still point into the parser's own
        // list.
        return {std::move(recipe), ""};
    }

private:
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Converts beats to seconds at the tempo in force now: at tempo 120, 3 beats are 3 * 60 / 120
    // = 1.5 s. Results are stored in seconds, so a later tempo line does not change them.
    double beats(double value) const { return value * 60.0 / tempo; }

    bool statement(const std::vector<std::string_view>& words) {
        const std::string_view keyword = words[0];
        if (keyword == "tempo" || keyword == "length" || keyword == "bars" || keyword == "peak" || keyword == "rate") {
            if (words.size() != 2) return fail(std::string(keyword) + " takes one number");
            // Empty when the word is not a number, so each branch tests it before reading it.
            const auto value = parseNumber(words[1]);
            if (keyword == "tempo") {
                if (!value || *value < 20.0 || *value > 400.0) return fail("tempo needs 20 to 400 beats a minute");
                tempo = *value;
            } else if (keyword == "length") {
                if (!value || *value <= 0.0 || beats(*value) > kMaxLength) return fail("length needs a positive time of at most 120 s");
                recipe.length = beats(*value);
            } else if (keyword == "bars") {
                // A bar is four beats: at tempo 120, 8 bars are 32 beats, or 16 s. Both length and
                // bars set recipe.length, so the later line wins.
                if (!value || *value <= 0.0 || beats(*value * 4.0) > kMaxLength) return fail("bars needs a positive count of at most 120 s");
                recipe.length = beats(*value * 4.0);
            } else if (keyword == "peak") {
                if (!value || *value <= 0.0 || *value > 1.0) return fail("peak needs a level above 0 and at most 1");
                recipe.peak = *value;
            } else {
                // Only whole numbers pass, so the cast to int drops nothing; 44100.5 is refused.
                if (!value || *value < 8000.0 || *value > 96000.0 || *value != std::floor(*value)) return fail("rate needs 8000 to 96000 Hz");
                recipe.sampleRate = static_cast<int>(*value);
            }
            return true;
        }
        if (keyword == "loop") {
            if (words.size() != 1) return fail("loop takes nothing");
            recipe.loop = true;
            return true;
        }
        if (keyword == "instrument") return instrument(words);
        if (keyword == "note") return note(words);
        if (keyword == "seq") return sequence(words);
        return fail("unknown statement '" + std::string(keyword) + "'");
    }

    bool instrument(const std::vector<std::string_view>& words) {
        if (words.size() < 2) return fail("instrument needs a name");
        if (findInstrument(words[1])) return fail("instrument '" + std::string(words[1]) + "' is defined already");
        // Going past the reserved capacity would move the instruments and leave the pointers in
        // earlier notes dangling.
        if (recipe.instruments.size() == kMaxInstruments) return fail("too many instruments");
        Instrument made;
        made.name = std::string(words[1]);
        Settings settings = Settings::of(words, 2);
        if (!settings.error.empty()) return fail(settings.error);
        // Wave and filter are words, not numbers, so they are looked up here and erased by hand;
        // otherwise leftover would call them unknown.
        if (const auto it = settings.values.find("wave"); it != settings.values.end()) {
            const auto wave = parseWave(it->second);
            if (!wave) return fail("wave is sine, triangle, square, saw or noise");
            made.wave = *wave;
            settings.values.erase(it);
        }
        if (const auto it = settings.values.find("filter"); it != settings.values.end()) {
            const auto filter = parseFilter(it->second);
            if (!filter) return fail("filter is none, low, band or high");
            made.filter = *filter;
            settings.values.erase(it);
        }
        // The chain stops at the first bad number, so settings.error keeps that message. A setting
        // that is not given leaves the member of made as Instrument initialises it.
        const bool good = settings.number("duty", 0.05, 0.95, made.duty) && settings.number("attack", 0.0, 10.0, made.attack) &&
                          settings.number("decay", 0.0, 30.0, made.decay) && settings.number("sustain", 0.0, 1.0, made.sustain) &&
                          settings.number("release", 0.0, 10.0, made.release) && settings.number("glide", -96.0, 96.0, made.glide) &&
                          settings.number("detune", -100.0, 100.0, made.detune) &&
                          settings.number("vibrato-rate", 0.0, 50.0, made.vibratoRate) &&
                          settings.number("vibrato-depth", 0.0, 200.0, made.vibratoDepth) &&
                          settings.number("cutoff", 20.0, 20000.0, made.cutoff) &&
                          settings.number("cutoff-end", 20.0, 20000.0, made.cutoffEnd) &&
                          settings.number("q", 0.3, 20.0, made.resonance) && settings.number("gain", 0.0, 4.0, made.gain);
        if (!good || settings.leftover()) return fail(settings.error);
        recipe.instruments.push_back(std::move(made));
        return true;
    }

    // The pointer refers to the element inside recipe.instruments, and notes store it as it is.
    const Instrument* findInstrument(std::string_view name) const {
        for (const Instrument& existing : recipe.instruments) {
            if (existing.name == name) return &existing;
        }
        return nullptr;
    }

    bool addNote(const Instrument* played, double start, double duration, double frequency, double gain) {
        if (recipe.notes.size() == kMaxNotes) return fail("too many notes");
        // The last value numbers the notes from 1 in the order they are added, so the pitches of
        // one chord get different numbers.
        recipe.notes.push_back({played, start, duration, frequency, gain, static_cast<unsigned>(recipe.notes.size() + 1)});
        return true;
    }

    // Pitches joined by '+' sound together.
    bool addChord(const Instrument* played, double start, double duration, std::string_view pitches, double gain) {
        while (!pitches.empty()) {
            const std::size_t plus = pitches.find('+');
            // Without a '+', plus is npos and substr takes all that is left. "C4+E4" adds two
            // notes with the same start, duration and gain. If a later pitch is bad, the notes
            // already added do not matter, because run then returns no recipe.
            const auto frequency = parsePitch(pitches.substr(0, plus));
            if (!frequency) {
                std::string message(1, '\'');
                message.append(pitches.substr(0, plus)).append("' is no pitch (A4, C#5, Bb2 or Hz)");
                return fail(std::move(message));
            }
            if (!addNote(played, start, duration, *frequency, gain)) return false;
            pitches = plus == std::string_view::npos ? std::string_view() : pitches.substr(plus + 1);
        }
        return true;
    }

    // note INSTRUMENT at=T dur=T pitch=P [gain=G]
    bool note(const std::vector<std::string_view>& words) {
        if (words.size() < 2) return fail("note needs an instrument");
        const Instrument* played = findInstrument(words[1]);
        if (!played) return fail("no instrument '" + std::string(words[1]) + "'");
        Settings settings = Settings::of(words, 2);
        if (!settings.error.empty()) return fail(settings.error);
        const auto pitch = settings.values.find("pitch");
        if (pitch == settings.values.end()) return fail("note needs pitch=");
        // The view is copied out first because erasing the entry invalidates the iterator.
        const std::string_view pitches = pitch->second;
        settings.values.erase(pitch);
        double at = 0.0, duration = 0.1, gain = 1.0;
        if (!settings.number("at", 0.0, 1000.0, at) || !settings.number("dur", 0.0, 1000.0, duration) ||
            !settings.number("gain", 0.0, 4.0, gain) || settings.leftover()) {
            return fail(settings.error);
        }
        return addChord(played, beats(at), beats(duration), pitches, gain);
    }

    // seq INSTRUMENT at=T step=T dur=T [gain=G] [repeat=N every=T] : PITCH|- ...
    bool sequence(const std::vector<std::string_view>& words) {
        if (words.size() < 2) return fail("seq needs an instrument");
        const Instrument* played = findInstrument(words[1]);
        if (!played) return fail("no instrument '" + std::string(words[1]) + "'");
        // The search starts after the instrument's name, and the colon must be a word of its own,
        // with space on both sides.
        std::size_t colon = 2;
        while (colon < words.size() && words[colon] != ":") ++colon;
        if (colon == words.size()) return fail("seq needs ':' before its pitches");
        // Only the words before the colon are settings. The vector is a temporary, but the views
        // in the map point at the text itself, so they outlive it.
        Settings settings = Settings::of(std::vector<std::string_view>(words.begin(), words.begin() + colon), 2);
        if (!settings.error.empty()) return fail(settings.error);
        // A duration of -1 marks "not given"; a recipe cannot write it, since dur starts at 0.
        // Left out, it becomes one step, so each note lasts until the next slot.
        double at = 0.0, step = 1.0, duration = -1.0, gain = 1.0, repeat = 1.0, every = 0.0;
        if (!settings.number("at", 0.0, 1000.0, at) || !settings.number("step", 0.001, 1000.0, step) ||
            !settings.number("dur", 0.0, 1000.0, duration) || !settings.number("gain", 0.0, 4.0, gain) ||
            !settings.number("repeat", 1.0, 1000.0, repeat) || !settings.number("every", 0.0, 1000.0, every) ||
            settings.leftover()) {
            return fail(settings.error);
        }
        if (duration < 0.0) duration = step;
        const std::size_t count = words.size() - colon - 1;
        if (count == 0) return fail("seq plays no pitch");
        // By default a round starts right after the last slot of the one before. With step=0.5 and
        // the pitches C4 - E4, count is 3 and every is 1.5 beats, so with at=0 and repeat=2 the
        // notes start at beats 0, 1, 1.5 and 2.5.
        if (every == 0.0) every = step * static_cast<double>(count);
        // The cast cuts off a fraction, so repeat=2.7 plays two rounds.
        for (int round = 0; round < static_cast<int>(repeat); ++round) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::string_view pitch = words[colon + 1 + i];
                // A rest adds no note but still uses up its slot, because the start is worked out
                // from i.
                if (pitch == "-") continue;
                const double start = at + round * every + static_cast<double>(i) * step;
                if (!addChord(played, beats(start), beats(duration), pitch, gain)) return false;
            }
        }
        return true;
    }

    Recipe recipe;
    double tempo = 60.0;  // with the default, a beat is a second
    std::string error;
};

}  // namespace

// A plain number is tried first and taken as Hz. Note names begin with a capital from A to G, so
// they fail that parse and go on to the code below.
std::optional<double> parsePitch(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (const auto hz = parseNumber(text)) {
        if (*hz < 1.0 || *hz > 20000.0) return std::nullopt;
        return hz;
    }
    // Octave numbers change at C, not at A, so A and B lie 9 and 11 semitones above the C of their
    // own octave.
    static constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    const char letter = text[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitoneOfLetter[letter - 'A'];
    std::size_t i = 1;
    if (i < text.size() && (text[i] == '#' || text[i] == 'b')) {
        semitone += text[i] == '#' ? 1 : -1;
        ++i;
    }
    int octave = 0;
    // The octave must be present and must end the text. from_chars accepts a minus sign, hence the
    // test for negative values.
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), octave);
    if (error != std::errc() || end != text.data() + text.size() || i == text.size() || octave < 0 || octave > 9) {
        return std::nullopt;
    }
    // Semitones from A4, which is 440 Hz; twelve of them double the frequency. C#5 has semitone 1,
    // so 12 + 1 - 9 = 4 and about 554.4 Hz. Bb2 has semitone 10, so -24 + 10 - 9 = -23 and about
    // 116.5 Hz.
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

// Each call gets a new Parser, so no tempo or instrument carries over from one recipe to the next.
RecipeParse parseRecipe(std::string_view text) { return Parser().run(text); }

}  // namespace sounds
