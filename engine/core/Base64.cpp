/*
 * Decodes text in one pass, gathering six bits per character and writing three bytes for each full
 * group of four. Leftover characters are settled after the loop, and any error discards all
 * output.
 */
#include "engine/core/Base64.h"

namespace engine {

namespace {

int sextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int inGroup = 0;
    int padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // Nothing but padding and whitespace may follow padding.
        if (padding > 0) return std::nullopt;
        const int sextet = sextetOf(c);
        if (sextet < 0) return std::nullopt;
        // "TWFu" gives 19, 22, 5 and 46, which together make 0x4D616E, the bytes of "Man".
        group = (group << 6) | static_cast<uint32_t>(sextet);
        if (++inGroup == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            inGroup = 0;
        }
    }
    // A last group of two or three characters carries one or two bytes; one alone is cut.
    if (inGroup == 1 || padding > 2) return std::nullopt;
    // Two characters hold 12 bits, of which the low 4 are dropped: "TQ" gives 0x4D0, so the byte
    // is 0x4D. Three hold 18 bits and drop the low 2.
    if (inGroup == 2) {
        out.push_back(static_cast<uint8_t>(group >> 4));
    } else if (inGroup == 3) {
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace engine
