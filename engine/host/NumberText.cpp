/*
 * Each integer or double parser lets a from_chars style call read as far as it can, then accepts
 * the value only if there was no error and the reading stopped exactly at the end of the text. The
 * float parser narrows what the double parser accepted.
 */
#include "engine/host/NumberText.h"

#include <charconv>
#include <cmath>

#include "engine/core/FloatChars.h"

namespace engine::host {

std::optional<uint64_t> parseUnsigned(std::string_view text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // For "12px" ptr stops at the p, short of end; 18446744073709551616 (2^64) sets ec instead.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<int64_t> parseSigned(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> parseFinite(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = engine::fromChars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<float> parseFiniteFloat(std::string_view text) {
    const std::optional<double> value = parseFinite(text);
    // A value too small for a float, such as 1e-50, narrows to 0 and is accepted.
    if (!value || !std::isfinite(static_cast<float>(*value))) return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace engine::host
