// The small part of JSON the host writes besides string quoting (engine/scene/JsonString.h):
// finite numbers in their shortest round-trip form, and a check that a text is
// exactly one well-formed JSON value. It does not build or parse documents.
#pragma once

#include <string>
#include <string_view>

namespace engine::host {

// A number in its shortest round-trip form; NaN gives 0 and infinities the largest
// finite value of their sign, since JSON has no such numbers.
std::string jsonNumber(float value);
std::string jsonNumber(double value);

// True when `text` is one JSON value (whitespace around it allowed) whose numbers are
// all finite doubles.
bool isJsonValue(std::string_view text);

}  // namespace engine::host
