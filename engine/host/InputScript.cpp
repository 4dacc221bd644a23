/*
 * Turns script text into a list of commands ordered by frame, all or nothing: the first bad line
 * empties the list and sets an error that starts with its line number. parseInputScript cuts
 * comments, splits each line into words and gives every line that has any to a LineParser of its
 * own, which reports a problem as text and success as "". Output names are checked twice:
 * isSafeScriptOutputName judges the text alone while parsing, and resolveScriptOutputPath, which
 * needs the disk, follows links and confirms that the target lies below the working directory.
 */
#include "engine/host/InputScript.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Excerpt.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Words.h"
#include "engine/host/NumberText.h"

namespace engine::host {

namespace {

namespace fs = std::filesystem;

// The error messages below spell out these three limits in digits, so a changed limit needs its
// message changed too.
constexpr double kMaxSwipeMs = 60000.0;
constexpr uint64_t kMaxTouchId = 1000;
constexpr uint64_t kMaxFrameSide = 16384;  // pixels, as --size takes

// A word of the script in a message: short, and with control characters escaped, so that
// a hostile script cannot send commands to the terminal that shows the error.
std::string quoted(std::string_view text) {
    std::string out(1, '\'');
    out.append(excerpt(text));
    out.push_back('\'');
    return out;
}

// Parses one line's words into `command`; returns "" or what was expected.
class LineParser {
public:
    // Both arguments are kept by reference and must outlive the parser. `words` must hold at least
    // one word, since parse() reads words[0] untested; parseInputScript skips empty lines for this
    // reason.
    LineParser(const std::vector<std::string_view>& w, ScriptCommand& c) : words(w), command(c) {}

    std::string parse() {
        const auto frame = parseUnsigned(words[0]);
        if (!frame || *frame < 1) return "expected a frame number (1 or more), got " + quoted(words[0]);
        command.frame = *frame;
        if (words.size() < 2) return "expected a command after the frame number";
        const std::string_view name = words[1];
        if (name == "tap") return parseTap();
        if (name == "swipe") return parseSwipe();
        if (name == "touch") return parseTouch();
        if (name == "key") return parseKey();
        if (name == "dt") return parseFrameTime();
        if (name == "background") return simple(ScriptCommand::Kind::Background);
        if (name == "foreground") return simple(ScriptCommand::Kind::Foreground);
        if (name == "resize") return parseResize();
        if (name == "quit") return simple(ScriptCommand::Kind::Quit);
        if (name == "screenshot") return parseFile(ScriptCommand::Kind::Screenshot);
        if (name == "dump-tree") return parseFile(ScriptCommand::Kind::DumpTree);
        return "expected tap, swipe, touch, key, dt, background, foreground, resize, screenshot, dump-tree or quit, "
               "got " +
               quoted(name);
    }

private:
    // Called before words are indexed, as the parsers rely on the count. "5 tap 10" has three
    // words instead of four and gives "expected 'FRAME tap X Y'"; with five words the message
    // begins "unexpected words after".
    std::string expectCount(std::size_t count, const char* form) {
        if (words.size() == count) return "";
        return std::string(words.size() < count ? "expected " : "unexpected words after ") + form;
    }

    // Reads words[first] and words[first + 1]; the caller has already made sure that both exist.
    std::string point(std::size_t first, const char* form) {
        const auto x = parseFiniteFloat(words[first]);
        const auto y = parseFiniteFloat(words[first + 1]);
        if (!x || !y) {
            return "expected design coordinates X Y in " + std::string(form) + ", got " +
                   quoted(words[first]) + " " + quoted(words[first + 1]);
        }
        command.point = Vec2(*x, *y);
        return "";
    }

    std::string simple(ScriptCommand::Kind kind) {
        command.kind = kind;
        return words.size() == 2 ? "" : "unexpected words after " + quoted(words[1]);
    }

    std::string parseTap() {
        command.kind = ScriptCommand::Kind::Tap;
        if (auto e = expectCount(4, "'FRAME tap X Y'"); !e.empty()) return e;
        return point(2, "'FRAME tap X Y'");
    }

    std::string parseSwipe() {
        command.kind = ScriptCommand::Kind::Swipe;
        // MS is optional, so a range is tested here instead of calling expectCount. Without it,
        // durationMs keeps the value a new ScriptCommand has.
        if (words.size() < 3 || words.size() > 4) {
            return words.size() < 3 ? "expected 'FRAME swipe up|down|left|right [MS]'"
                                    : "unexpected words after 'FRAME swipe DIRECTION MS'";
        }
        const std::string_view dir = words[2];
        if (dir == "up") {
            command.direction = SwipeDirection::Up;
        } else if (dir == "down") {
            command.direction = SwipeDirection::Down;
        } else if (dir == "left") {
            command.direction = SwipeDirection::Left;
        } else if (dir == "right") {
            command.direction = SwipeDirection::Right;
        } else {
            return "expected up, down, left or right after 'swipe', got " + quoted(dir);
        }
        if (words.size() == 4) {
            const auto ms = parseFiniteFloat(words[3]);
            if (!ms || *ms <= 0.0 || *ms > kMaxSwipeMs) {
                return "expected a swipe time in milliseconds (above 0, at most 60000), got " +
                       quoted(words[3]);
            }
            command.durationMs = *ms;
        }
        return "";
    }

    std::string parseTouch() {
        command.kind = ScriptCommand::Kind::Touch;
        constexpr const char* form = "'FRAME touch begin|move|end|cancel ID X Y'";
        if (auto e = expectCount(6, form); !e.empty()) return e;
        const std::string_view phase = words[2];
        if (phase == "begin") {
            command.phase = TouchPhase::Began;
        } else if (phase == "move") {
            command.phase = TouchPhase::Moved;
        } else if (phase == "end") {
            command.phase = TouchPhase::Ended;
        } else if (phase == "cancel") {
            command.phase = TouchPhase::Cancelled;
        } else {
            return "expected begin, move, end or cancel after 'touch', got " + quoted(phase);
        }
        const auto id = parseUnsigned(words[3]);
        // The limit is tested before the cast, so the narrowing to int cannot overflow.
        if (!id || *id > kMaxTouchId) return "expected a touch id from 0 to 1000, got " + quoted(words[3]);
        command.touchId = static_cast<int>(*id);
        return point(4, form);
    }

    std::string parseKey() {
        command.kind = ScriptCommand::Kind::Key;
        if (auto e = expectCount(4, "'FRAME key down|up NAME'"); !e.empty()) return e;
        if (words[2] != "down" && words[2] != "up") return "expected down or up after 'key', got " + quoted(words[2]);
        command.pressed = words[2] == "down";
        const auto key = keyCodeFromName(words[3]);
        if (!key) return "expected a key name (back, enter, space, arrow-up, a, 0, ...), got " + quoted(words[3]);
        command.key = *key;
        return "";
    }

    std::string parseFrameTime() {
        command.kind = ScriptCommand::Kind::FrameTime;
        if (auto e = expectCount(3, "'FRAME dt SECONDS'"); !e.empty()) return e;
        const auto seconds = parseFinite(words[2]);
        // The range is tested on the double, then the narrowed value once more: 1e-50 is above 0
        // as a double but becomes 0 as a float, which would be a frame that takes no time.
        if (!seconds || *seconds <= 0.0 || *seconds > kMaxFrameTime || static_cast<float>(*seconds) <= 0.0f) {
            return "expected a frame time in seconds (above 0, at most 1), got " + quoted(words[2]);
        }
        command.seconds = static_cast<float>(*seconds);
        return "";
    }

    std::string parseResize() {
        command.kind = ScriptCommand::Kind::Resize;
        if (auto e = expectCount(3, "'FRAME resize WxH'"); !e.empty()) return e;
        const std::string_view size = words[2];
        const std::size_t x = size.find('x');
        // "800x600" splits at the first 'x' into 800 and 600. The npos test has to come first:
        // npos + 1 wraps to 0, and a word without an 'x' would be taken whole as the height.
        const auto w = x == std::string_view::npos ? std::nullopt : parseUnsigned(size.substr(0, x));
        const auto h = x == std::string_view::npos ? std::nullopt : parseUnsigned(size.substr(x + 1));
        if (!w || !h || *w < 1 || *h < 1 || *w > kMaxFrameSide || *h > kMaxFrameSide) {
            return "expected a frame size WxH in pixels, each side 1 to 16384, got " + quoted(size);
        }
        command.width = static_cast<int>(*w);
        command.height = static_cast<int>(*h);
        return "";
    }

    std::string parseFile(ScriptCommand::Kind kind) {
        command.kind = kind;
        const std::string form = "'FRAME " + std::string(words[1]) + " FILE'";
        if (auto e = expectCount(3, form.c_str()); !e.empty()) return e;
        if (!isSafeScriptOutputName(words[2])) {
            return "expected a relative file name without '..', got " + quoted(words[2]);
        }
        command.file = std::string(words[2]);
        // Done after the check, which treats both separators alike. Where '\' is an ordinary
        // character in names, "shots\a.png" would otherwise be one odd file name instead of a file
        // in "shots".
        std::replace(command.file.begin(), command.file.end(), '\\', '/');
        return "";
    }

    const std::vector<std::string_view>& words;
    ScriptCommand& command;
};

}  // namespace

// Looks at the text only, never at the disk, so a link inside the name is not noticed here.
bool isSafeScriptOutputName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    // C file functions stop at a NUL, so the name opened would be shorter than the name checked.
    if (name.find('\0') != std::string_view::npos) return false;
    // "C:..." names a drive where drive letters exist.
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    // Walks the parts between separators and refuses one that is exactly "..": "a/../b" fails,
    // while "a..b" is a single part and passes. After the last part `start` becomes size + 1,
    // which ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    // A name that ends in a separator means a directory, not a file to write.
    return name.back() != '/' && name.back() != '\\';
}

// Returns the absolute path with links resolved, or "" with the reason in `error`. With "/work" as
// working directory and "out" a link to "/tmp", "out/a.png" resolves to "/tmp/a.png" and is
// refused because "tmp" differs from "work".
std::string resolveScriptOutputPath(std::string_view name, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return std::string();
    };
    std::error_code ec;
    // The base is made canonical as well, because the comparison below is between resolved paths;
    // a working directory reached through a link would otherwise never match.
    const fs::path base = fs::canonical(fs::current_path(ec), ec);
    if (ec) return fail("the working directory cannot be resolved: " + ec.message());
    fs::path real = fs::weakly_canonical(base / fs::path(std::string(name)), ec);
    // A link whose target does not exist yet is left as it is by the call above, but a
    // write through it would create that target.
    std::error_code missing;  // a path that does not exist yet is no link
    for (int hops = 0; !ec && fs::is_symlink(fs::symlink_status(real, missing)); ++hops) {
        // Bounds the walk, so links that point at each other cannot keep it going forever.
        if (hops == 40) return fail("it is a loop of links");
        const fs::path target = fs::read_symlink(real, ec);
        // A relative target counts from the directory that holds the link, not from the working
        // directory. The result may be another link, hence the loop.
        real = fs::weakly_canonical(target.is_absolute() ? target : real.parent_path() / target, ec);
    }
    if (ec) return fail("the path cannot be resolved: " + ec.message());
    // Component by component, so that "/work/dir2" does not pass for "/work/dir".
    auto part = real.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++part) {
        if (part == real.end() || *part != *b) return fail("it leads out of the working directory through a link");
    }
    // `part` now stands at the first component below the base. The name "." passes the text check
    // but leaves nothing here.
    if (part == real.end()) return fail("it names the working directory itself");
    return real.string();
}

ScriptParseResult parseInputScript(std::string_view text) {
    ScriptParseResult result;
    // Editors that save UTF-8 may open the file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNumber = 0;
    std::size_t pos = 0;
    // With <=, a last line without a line break is still read. Text that ends in one gives an
    // extra empty line, which is skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines count too, so the number in a message matches the one an editor
        // shows.
        ++lineNumber;
        // A '#' starts a comment anywhere in the line, even inside a word, so an output name
        // cannot contain one.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = engine::splitWords(line);
        if (words.empty()) continue;
        ScriptCommand command;
        command.line = lineNumber;
        const std::string problem = LineParser(words, command).parse();
        if (!problem.empty()) {
            // Commands parsed before the bad line are dropped, so that half a script is never run.
            result.commands.clear();
            result.error = std::to_string(lineNumber) + ": " + problem;
            return result;
        }
        result.commands.push_back(std::move(command));
    }
    // Lines may stand in any frame order in the file. The sort must be stable: commands of one
    // frame keep their file order, so a touch that begins and ends in frame 5 still begins first.
    // `line` keeps the original line number.
    std::stable_sort(result.commands.begin(), result.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
    return result;
}

ScriptParseResult loadInputScript(const std::string& path) {
    const FileRead read = FileUtils::readRegularFile(path, FileUtils::kMaxTextBytes);
    if (!read.ok()) {
        ScriptParseResult result;
        // read.problem continues the sentence after "it". This error has no line number in front,
        // unlike those from parsing.
        result.error = "cannot read the script file: it " + read.problem;
        return result;
    }
    return parseInputScript(read.contents);
}

}  // namespace engine::host
