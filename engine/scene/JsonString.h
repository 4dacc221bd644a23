// JSON text of a string value, for the (key, JSON value text) fields that nodes report
// through describe() for tree dumps. It quotes and escapes; it does not build documents.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// `text` as a JSON string literal: quoted, with ", \ and control characters escaped.
// Bytes of 0x80 and above pass through unchanged (UTF-8 stays UTF-8).
std::string jsonQuote(std::string_view text);

}  // namespace engine
