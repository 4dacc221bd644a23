#include "engine/host/Json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::host {

namespace {

// Length of the UTF-8 sequence starting at `i`, or 0 when it is not a valid one
// (overlong forms, surrogates and code points past U+10FFFF are invalid).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000)) return 0;
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

template <typename T>
std::string shortestNumber(T value) {
    if (std::isnan(value)) return "0";
    if (std::isinf(value)) value = value > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    if (value == 0) return "0";  // also for -0, which some readers refuse
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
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
        return pos == text.size();
    }

private:
    static constexpr int kMaxDepth = 64;

    void skipSpace() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
            ++pos;
        }
    }
    bool literal(std::string_view word) {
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
            default: return number();
        }
    }
    bool object(int depth) {
        ++pos;
        skipSpace();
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
            if (!value(depth + 1)) return false;
            skipSpace();
            if (pos >= text.size()) return false;
            if (text[pos] == ']') return ++pos, true;
            if (text[pos] != ',') return false;
            ++pos;
        }
    }
    bool string() {
        ++pos;
        while (pos < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[pos]);
            if (c == '"') return ++pos, true;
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
                    pos += 5;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return false;
                ++pos;
                continue;
            }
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
        const auto [end, ec] = std::from_chars(text.data() + start, text.data() + pos, parsed);
        return ec == std::errc() && end == text.data() + pos && std::isfinite(parsed);
    }

    std::string_view text;
    std::size_t pos = 0;
};

}  // namespace

std::string jsonQuote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        ++i;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

std::string jsonNumber(float value) { return shortestNumber(value); }

std::string jsonNumber(double value) { return shortestNumber(value); }

bool isJsonValue(std::string_view text) { return Validator(text).run(); }

}  // namespace engine::host
