// The small part of JSON the host writes: string quoting with every control character
// escaped, finite numbers in their shortest round-trip form, and a check that a text is
// exactly one well-formed JSON value. It does not build or parse documents.
#pragma once

#include <string>
#include <string_view>

namespace engine::host {

// `text` as a JSON string literal, quotes included. Bytes that are not valid UTF-8 are
// replaced by U+FFFD so that the output is always valid JSON text.
std::string jsonQuote(std::string_view text);

// A number in its shortest round-trip form; NaN gives 0 and infinities the largest
// finite value of their sign, since JSON has no such numbers.
std::string jsonNumber(float value);
std::string jsonNumber(double value);

// True when `text` is one JSON value (whitespace around it allowed) whose numbers are
// all finite doubles.
bool isJsonValue(std::string_view text);

}  // namespace engine::host
