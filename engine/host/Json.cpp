/*
 * Writes floating-point values as JSON numbers and checks that a text is exactly one JSON value.
 * Writing first replaces what JSON cannot express, then takes the shortest form. The check is a
 * recursive descent that builds nothing: its functions share one position in the text, move it
 * past what they accept and return false at the first mismatch, which is handed up unchanged. A
 * depth passed down through objects and arrays bounds the recursion.
 */
#include "engine/host/Json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/FloatChars.h"
#include "engine/scene/JsonString.h"

namespace engine::host {

namespace {

template <typename T>
std::string shortestNumber(T value) {
    if (std::isnan(value)) return "0";
    // The limits are those of T, so an infinite float becomes the largest float and not the
    // largest double.
    if (std::isinf(value)) value = value > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    if (value == 0) return "0";  // also for -0, which some readers refuse
    char buffer[64];
    const auto [end, ec] = engine::toChars(buffer, buffer + sizeof(buffer), value);
    (void)ec;  // 64 bytes hold any float or double
    return std::string(buffer, end);
}

// Recursive-descent check of one JSON value.
class Validator {
public:
    explicit Validator(std::string_view t) : text(t) {}

    bool run() {
        skipSpace();
        if (!value(0)) return false;
        skipSpace();
        // The whole text must be used up, which is what refuses "1 2" or "truex".
        return pos == text.size();
    }

private:
    // Bounds the stack a deeply nested text can use. The outermost value has depth 0, so 65 nested
    // arrays pass if the innermost is empty, and one more is refused.
    static constexpr int kMaxDepth = 64;

    void skipSpace() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
            ++pos;
        }
    }
    bool literal(std::string_view word) {
        // substr() stops at the end of the text, so a cut-off word such as "tru" just compares
        // unequal.
        if (text.substr(pos, word.size()) != word) return false;
        pos += word.size();
        return true;
    }
    bool value(int depth) {
        if (pos >= text.size() || depth > kMaxDepth) return false;
        switch (text[pos]) {
            case '{': return object(depth);
            case '[': return array(depth);
            case '"': return string();
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            // A character that starts no JSON value also comes here and fails for want of a digit.
            default: return number();
        }
    }
    bool object(int depth) {
        ++pos;
        skipSpace();
        // The closing brace is accepted without a member only here; after a comma the loop demands
        // another key, so {"a":1,} is refused.
        if (pos < text.size() && text[pos] == '}') return ++pos, true;
        while (true) {
            skipSpace();
            if (pos >= text.size() || text[pos] != '"' || !string()) return false;
            skipSpace();
            if (pos >= text.size() || text[pos] != ':') return false;
            ++pos;
            skipSpace();
            if (!value(depth + 1)) return false;
            skipSpace();
            if (pos >= text.size()) return false;
            if (text[pos] == '}') return ++pos, true;
            if (text[pos] != ',') return false;
            ++pos;
        }
    }
    bool array(int depth) {
        ++pos;
        skipSpace();
        if (pos < text.size() && text[pos] == ']') return ++pos, true;
        while (true) {
            skipSpace();
            // After a comma this must find a value, so in "[1,]" the bracket reaches number() and
            // fails.
            if (!value(depth + 1)) return false;
            skipSpace();
            if (pos >= text.size()) return false;
            if (text[pos] == ']') return ++pos, true;
            if (text[pos] != ',') return false;
            ++pos;
        }
    }
    bool string() {
        // Steps over the opening quote, which both callers have already seen at this position.
        ++pos;
        while (pos < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[pos]);
            if (c == '"') return ++pos, true;
            // Raw control characters, such as a line break, must be written as escapes inside a
            // JSON string.
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++pos >= text.size()) return false;
                const char e = text[pos];
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k) {
                        if (pos + k >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos + k]))) {
                            return false;
                        }
                    }
                    // Skips the 'u' and its four hex digits.
                    pos += 5;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return false;
                ++pos;
                continue;
            }
            // Bytes outside escapes are taken a whole UTF-8 sequence at a time, and a length of 0
            // is treated as malformed.
            const std::size_t length = utf8SequenceLength(text, pos);
            if (length == 0) return false;
            pos += length;
        }
        return false;
    }
    bool number() {
        const std::size_t start = pos;
        const auto digits = [&] {
            const std::size_t from = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            return pos > from;
        };
        if (pos < text.size() && text[pos] == '-') ++pos;
        // No digits are taken after a leading zero: "01" stops before the 1, and the caller
        // refuses what is left.
        if (pos < text.size() && text[pos] == '0') {
            ++pos;
        } else if (!digits()) {
            return false;
        }
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            if (!digits()) return false;
        }
        if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
            ++pos;
            if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
            if (!digits()) return false;
        }
        double parsed = 0.0;
        // The grammar is settled by now; the conversion adds the range check. "1e999" is well
        // formed but is no finite double.
        const auto [end, ec] = engine::fromChars(text.data() + start, text.data() + pos, parsed);
        return ec == std::errc() && end == text.data() + pos && std::isfinite(parsed);
    }

    std::string_view text;
    std::size_t pos = 0;
};

}  // namespace


std::string jsonNumber(float value) { return shortestNumber(value); }

std::string jsonNumber(double value) { return shortestNumber(value); }

bool isJsonValue(std::string_view text) { return Validator(text).run(); }

}  // namespace engine::host
