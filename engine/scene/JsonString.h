// JSON text of a string value, for the (key, JSON value text) fields that nodes report
// through describe() for tree dumps. It quotes and escapes; it does not build documents.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// `text` as a JSON string literal: quoted, with ", \ and control characters escaped.
// Valid UTF-8 passes through; bytes that are not valid UTF-8 become U+FFFD, so that the
// output is always valid JSON text.
std::string jsonQuote(std::string_view text);

// Length of the UTF-8 sequence that starts at `i` in `text`, or 0 when it is not a valid
// one (overlong forms, surrogates and code points past U+10FFFF are invalid).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);

}  // namespace engine
