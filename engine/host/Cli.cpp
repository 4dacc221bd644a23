/*
 * Turns command-line arguments into HostOptions, a list of warnings and, at the first unacceptable
 * argument, an error. Two tables drive it: one maps a flag to the bool it sets, the other maps a
 * value option to a function that checks its text and stores the result. The parser walks the
 * arguments once, left to right, asking the flag table first. Rules that join several options run
 * after that walk, so argument order does not affect them. The usage text is written by hand apart
 * from the tables, so adding an option means editing both.
 */
#include "engine/host/Cli.h"

#include <functional>
#include <map>

#include "engine/host/InputScript.h"
#include "engine/host/NumberText.h"

namespace engine::host {

namespace {

constexpr int kMaxFrameSide = 16384;  // pixels; larger than any GL surface we can make
constexpr int kMaxDpi = 10000;

// Splits at the first lower-case 'x': "1920x1080" gives 1920 and 1080, while "1920X1080" has no
// separator and is refused.
std::optional<std::pair<int, int>> parseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = parseUnsigned(text.substr(0, x));
    const auto h = parseUnsigned(text.substr(x + 1));
    // The range is checked on the parsed numbers, before the casts below, so narrowing to int
    // cannot change a value.
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxFrameSide || *h > kMaxFrameSide) return std::nullopt;
    return std::pair<int, int>(static_cast<int>(*w), static_cast<int>(*h));
}

std::optional<FileAtFrame> parseFileAtFrame(std::string_view text) {
    // The last '@' splits, so that a file name may itself contain one.
    const std::size_t at = text.rfind('@');
    // An '@' in first place means an empty file name, so "@60" is refused.
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    const auto frame = parseUnsigned(text.substr(at + 1));
    if (!frame || *frame < 1) return std::nullopt;
    return FileAtFrame{std::string(text.substr(0, at)), *frame};
}

// Both ends of the range count, so 0 and 1 are accepted and 1.01 is refused.
std::optional<float> parseVolume(std::string_view text) {
    const auto volume = parseFinite(text);
    if (!volume || *volume < 0.0 || *volume > 1.0) return std::nullopt;
    return static_cast<float>(*volume);
}

// Nothing is escaped: a quote inside the text appears as it is. The result is for messages.
std::string quoted(std::string_view text) {
    std::string out(1, '\'');
    out.append(text);
    out.push_back('\'');
    return out;
}

// One option that takes a value: what it expects (for messages) and how it is applied;
// the applier returns false when the value is not acceptable.
struct ValueOption {
    // Completes the sentence "'--dpi' needs ...", so it must read as a noun phrase. Limits named
    // in it are plain text and have to be changed together with the checks in the applier.
    const char* expects;
    // May already have written to the options when it returns false; the parser then stops with an
    // error, so the options of a failed parse are not to be used.
    std::function<bool(HostOptions&, std::string_view)> apply;
    bool repeatable = false;  // each use adds one more (outputs); otherwise the last one wins
};

// Built on the first call and kept for the rest of the program. The keys are views of string
// literals, so they stay valid as long as the map does.
const std::map<std::string_view, ValueOption>& valueOptions() {
    static const std::map<std::string_view, ValueOption> options{
        {"--size", {"a size WxH in pixels, each side 1 to 16384 (e.g. 1920x1080)",
                    [](HostOptions& o, std::string_view v) {
                        const auto size = parseSize(v);
                        if (!size) return false;
                        o.width = size->first;
                        o.height = size->second;
                        return true;
                    }}},
        {"--dpi", {"a density in dots per inch, 1 to 10000",
                   [](HostOptions& o, std::string_view v) {
                       const auto dpi = parseUnsigned(v);
                       // Tested before the cast to int, as for sizes; 0 is refused here.
                       if (!dpi || *dpi < 1 || *dpi > kMaxDpi) return false;
                       o.dpi = static_cast<int>(*dpi);
                       return true;
                   }}},
        {"--frames", {"a number of frames (0 or more)",
                      [](HostOptions& o, std::string_view v) {
                          // The parsed optional is stored as it is, and success means that it
                          // holds a number. Testing the number itself would wrongly refuse 0,
                          // which is a valid frame count.
                          o.frames = parseUnsigned(v);
                          return o.frames.has_value();
                      }}},
        {"--dt", {"a frame time in seconds, above 0 and at most 1 (e.g. 0.016666668)",
                  [](HostOptions& o, std::string_view v) {
                      const auto dt = parseFinite(v);
                      if (!dt || *dt <= 0.0 || *dt > kMaxFrameTime) return false;
                      o.dt = static_cast<float>(*dt);
                      // A tiny positive number can pass the test above and still become zero as a
                      // float: 1e-60 does. The second test keeps the stored frame time above zero.
                      return o.dt > 0.0f;
                  }}},
        {"--seed", {"an unsigned 64-bit seed",
                    [](HostOptions& o, std::string_view v) {
                        // As with the frame count, presence is what counts, so seed 0 is accepted.
                        o.seed = parseUnsigned(v);
                        return o.seed.has_value();
                    }}},
        {"--resources", {"a directory or a zip archive",
                         [](HostOptions& o, std::string_view v) {
                             o.resources = std::string(v);
                             // Refuses an empty value, such as the one "--resources=" gives. The
                             // other options that take a path do the same.
                             return !v.empty();
                         }}},
        {"--writable", {"a directory",
                        [](HostOptions& o, std::string_view v) {
                            o.writable = std::string(v);
                            return !v.empty();
                        }}},
        {"--start", {"'splash', 'start' or 'game'",
                     [](HostOptions& o, std::string_view v) {
                         // The accepted words are decided by parseStart; the list in the message
                         // above has to be kept in step with it.
                         const auto start = LaunchOptions::parseStart(v);
                         if (!start) return false;
                         o.start = *start;
                         return true;
                     }}},
        {"--script", {"a script file",
                      [](HostOptions& o, std::string_view v) {
                          o.script = std::string(v);
                          return !v.empty();
                      }}},
        {"--record", {"a file to record the input in",
                      [](HostOptions& o, std::string_view v) {
                          o.record = std::string(v);
                          return !v.empty();
                      }}},
        {"--log", {"a log file",
                   [](HostOptions& o, std::string_view v) {
                       o.log = std::string(v);
                       return !v.empty();
                   }}},
        {"--level", {"a level number, 1 to 999",
                     [](HostOptions& o, std::string_view v) {
                         const auto level = parseUnsigned(v);
                         if (!level || *level < 1 || *level > 999) return false;
                         o.level = static_cast<int>(*level);
                         return true;
                     }}},
        {"--level-file", {"a level file",
                          [](HostOptions& o, std::string_view v) {
                              o.levelFile = std::string(v);
                              return !v.empty();
                          }}},
        {"--audio-out", {"a WAV file to write the mixed sound in (with --headless)",
                         [](HostOptions& o, std::string_view v) {
                             o.audioOut = std::string(v);
                             return !v.empty();
                         }}},
        {"--music-volume", {"a volume from 0 to 1 (e.g. 0.5)",
                            [](HostOptions& o, std::string_view v) {
                                // A volume of 0 is a value like the others, so success is judged
                                // by presence and not by the number.
                                o.musicVolume = parseVolume(v);
                                return o.musicVolume.has_value();
                            }}},
        {"--sound-volume", {"a volume from 0 to 1 (e.g. 0.5)",
                            [](HostOptions& o, std::string_view v) {
                                o.soundVolume = parseVolume(v);
                                return o.soundVolume.has_value();
                            }}},
        {"--screenshot", {"FILE@FRAME with FRAME 1 or more (e.g. shot.png@60)",
                          [](HostOptions& o, std::string_view v) {
                              const auto shot = parseFileAtFrame(v);
                              // Appends, so several uses keep their command-line order; the true
                              // that closes this entry spares them the repeated-option warning.
                              if (shot) o.screenshots.push_back(*shot);
                              return shot.has_value();
                          },
                          true}},
        {"--dump-tree", {"FILE@FRAME with FRAME 1 or more (e.g. tree.json@60)",
                         [](HostOptions& o, std::string_view v) {
                             const auto dump = parseFileAtFrame(v);
                             if (dump) o.dumpTrees.push_back(*dump);
                             return dump.has_value();
                         },
                         true}},
    };
    return options;
}

// Maps a flag to a pointer to the member it sets, so a new flag needs a bool in HostOptions and a
// line here, with no parsing code. Two names may share a member, as the two for help do.
const std::map<std::string_view, bool HostOptions::*>& flagOptions() {
    static const std::map<std::string_view, bool HostOptions::*> flags{
        {"--headless", &HostOptions::headless},
        {"--autoplay", &HostOptions::autoplay},
        {"--debug-collisions", &HostOptions::debugCollisions},
        {"--overdraw", &HostOptions::overdraw},
        {"--stats", &HostOptions::stats},
        {"--help", &HostOptions::help},
        {"-h", &HostOptions::help},
    };
    return flags;
}

}  // namespace

// Stops at the first error and returns it with whatever was parsed before it, so the caller must
// look at the error before using the options. Warnings do not stop the parse.
CliResult parseCommandLine(const std::vector<std::string_view>& args) {
    CliResult result;
    std::map<std::string_view, std::string_view> given;  // option → its value, once used
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // "--option=value" is the same as "--option value".
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--")) {
            // The first '=' splits, so "--log=a=b" gives option "--log" and value "a=b". An
            // argument with a single dash is not split: "-h=1" is looked up whole and found
            // unknown.
            const std::size_t eq = arg.find('=');
            if (eq != std::string_view::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        if (const auto flag = flagOptions().find(arg); flag != flagOptions().end()) {
            // Tests whether a value was written, not whether it has text, so "--stats=" is refused
            // just as "--stats=1" is.
            if (inlineValue) {
                result.error = quoted(arg) + " takes no value";
                return result;
            }
            result.options.*(flag->second) = true;
            continue;
        }
        const auto option = valueOptions().find(arg);
        if (option == valueOptions().end()) {
            result.error = arg.starts_with("-") ? "unknown option " + quoted(arg)
                                                : "unexpected argument " + quoted(arg);
            return result;
        }
        std::string_view value;
        if (inlineValue) {
            // An empty inline value is still a value: "--log=" is judged by the applier and does
            // not take the next argument.
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, even with a leading dash. The
            // increment keeps the loop from reading it again as an option.
            value = args[++i];
        } else {
            result.error = quoted(arg) + " needs " + option->second.expects;
            return result;
        }
        // Runs before the check for repeats, so an unacceptable second value gives an error and
        // not a warning that it wins.
        if (!option->second.apply(result.options, value)) {
            result.error = quoted(arg) + " needs " + option->second.expects + ", got " + quoted(value);
            return result;
        }
        if (!option->second.repeatable) {
            // With "--dpi 100 --dpi 200" the warning says that '200' wins over '100'. The applier
            // has already overwritten the first value by then, which is why its text is kept in
            // this map.
            if (const auto earlier = given.find(option->first); earlier != given.end()) {
                result.warnings.push_back(quoted(arg) + " is given more than once: " + quoted(value) +
                                          " wins over " + quoted(earlier->second));
            }
            // Stored after the lookup above, which needs the earlier value. A third use is
            // therefore compared with the second. The entry also tells the code after the loop
            // which options were used.
            given[option->first] = value;
        }
    }
    // Checked once all arguments are read, so the conflict is found in either order.
    if (result.options.level && result.options.levelFile) {
        result.error = "give '--level' or '--level-file', not both";
        return result;
    }
    // A level to play starts in a run, unless the start is asked for.
    if ((result.options.level || result.options.levelFile) && !given.count("--start")) {
        // The test asks whether the option was used, not what the start is now, because a start
        // that was asked for may equal the default. So "--level 3" starts in a run, while "--level
        // 3 --start splash" keeps the splash.
        result.options.start = LaunchOptions::Start::Game;
    }
    return result;
}

// Skips argv[0], by convention the program's name; with no arguments the list is empty and the
// defaults stand. The views point into argv, which has to stay unchanged during the call.
CliResult parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseCommandLine(args);
}

// The raw string is returned exactly as laid out, spaces and line breaks included, and a
// parenthesis followed directly by a double quote would end it early. Defaults shown in
// parentheses are plain text, not read from HostOptions, so a changed default must be changed here
// too.
std::string usageText() {
    return R"(usage: pebble-hoppers [options]
  --headless              no window: draw offscreen through EGL (or draw nothing)
  --size WxH              frame size in pixels (1280x720 in a window, 1920x1080 headless)
  --dpi N                 screen density reported to the game (480)
  --frames N              run N frames, then quit
  --dt SECONDS            frame time of a headless run (0.016666668)
  --seed N                seed of the random generator
  --resources DIR|ARCHIVE.zip
                          resource root, a folder or a zip archive (<bin>/../Resources)
  --writable DIR          writable directory (~/.local/share/pebbleHoppers)
  --start splash|start|game
                          start through the splash, on the start page or straight
                          in a run (splash)
  --level N               every run starts at level N of world 1 (starts in a run)
  --level-file FILE       every run plays FILE first, then the world's next levels; in
                          a window, saving FILE restarts the run with it (starts in a run)
  --script FILE           input played at given frames:
                            FRAME tap X Y
                            FRAME swipe up|down|left|right [MS]
                            FRAME touch begin|move|end|cancel ID X Y
                            FRAME key down|up NAME
                            FRAME dt SECONDS
                            FRAME background | foreground
                            FRAME resize WxH
                            FRAME screenshot FILE | dump-tree FILE | quit
                          (X Y in design units, y up; '#' starts a comment)
  --record FILE           write the run's input to FILE as a script, to play again
  --log FILE              also write every log line to FILE
  --audio-out FILE.wav    with --headless: write the mixed sound to FILE.wav (48 kHz
                          stereo), each frame's time of it; without it no sound device
                          is opened
  --music-volume V        music volume 0..1 for this run (not saved)
  --sound-volume V        effects volume 0..1 for this run (not saved)
  --screenshot FILE@FRAME write a PNG of frame FRAME (repeatable)
  --dump-tree FILE@FRAME  write the running scene as JSON after frame FRAME (repeatable)
  --autoplay              let the built-in player play
  --debug-collisions      draw the game objects' and the runner's collision shapes
  --overdraw              every draw adds one step of brightness (with --stats: the
                          mean layers drawn per pixel)
  --stats                 print frame timings, draw calls and texture memory at exit
  --help                  this text
)";
}

}  // namespace engine::host
