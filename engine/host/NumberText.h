// Strict number parsing for the command line and input scripts: the whole text must be
// the number (no sign on unsigned values, no trailing characters, finite floats only).
// It does not guess: "12px", "0x10", " 3" and "nan" are all refused. One rule holds for
// every number: it must be finite in the type that keeps it, so "1e39", beyond a float,
// is refused for a float just as "nan" and "inf" are.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::host {

std::optional<uint64_t> parseUnsigned(std::string_view text);
std::optional<int64_t> parseSigned(std::string_view text);
// A finite decimal number ("0.25", "-3", "1e-3").
std::optional<double> parseFinite(std::string_view text);
// A finite decimal number that stays finite as a float.
std::optional<float> parseFiniteFloat(std::string_view text);

}  // namespace engine::host
