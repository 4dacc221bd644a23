// Base64 decoding (the standard alphabet, with or without '=' padding) for binary data
// embedded in text files. Whitespace between characters is skipped, as in wrapped text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// The decoded bytes, or nothing when `text` holds a character outside the alphabet or
// ends in the middle of a group.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text);

}  // namespace engine
