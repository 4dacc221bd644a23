// KeyCode: the keys the platform reports to the game, named as scripts and recordings
// write them. A phone has few keys (its back button above all); a desktop keyboard maps
// onto the same codes, Escape onto Back. Names are lower case ("back", "enter",
// "arrow-up", "a", "7").
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class KeyCode {
    Back,
    Menu,
    Enter,
    Space,
    Tab,
    Backspace,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
};

std::string_view keyCodeName(KeyCode code);
// The key of a name as keyCodeName gives it; nothing for any other text.
std::optional<KeyCode> keyCodeFromName(std::string_view name);

}  // namespace engine
