/*
 * Quotes outside text for a message: cuts it to a length first and escapes what is left, so the
 * result can be longer than the limit.
 */
#include "engine/core/Excerpt.h"

#include <algorithm>

namespace engine {

std::string excerpt(std::string_view text, std::size_t maxBytes) {
    // With maxBytes 2, a text of "a" and one two-byte character is cut back to 1 byte and gives
    // "a... (3 bytes)".
    std::size_t keep = std::min(maxBytes, text.size());
    // A cut never splits a UTF-8 character.
    while (keep < text.size() && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xc0) == 0x80) --keep;
    const std::string_view kept = text.substr(0, keep);
    std::string out;
    out.reserve(kept.size() + 24);
    for (const char c : kept) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\x";
                // The high half comes first: byte 0x1b is written as \x1b.
                out += kHex[byte >> 4];
                out += kHex[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    if (kept.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine
