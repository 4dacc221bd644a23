/*
 * Maps keys to names and back through one table indexed by the enum's value, so the table must
 * list names in exactly the enum's order.
 */
#include "engine/events/KeyCode.h"

#include <array>

namespace engine {

namespace {

constexpr std::array<std::string_view, 46> kNames{
    "back", "menu", "enter", "space", "tab", "backspace", "arrow-up", "arrow-down", "arrow-left", "arrow-right",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
};
// Only the count up to Digit9 is checked, not the order; a key added after Digit9 would escape
// this check.
static_assert(static_cast<std::size_t>(KeyCode::Digit9) + 1 == kNames.size(), "one name for every key");

}  // namespace

std::string_view keyCodeName(KeyCode code) { return kNames[static_cast<std::size_t>(code)]; }

std::optional<KeyCode> keyCodeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

}  // namespace engine
