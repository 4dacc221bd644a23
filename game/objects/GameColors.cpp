/*
 * Converts colour values of the data files: a list channel by channel, a text without looking at
 * it.
 */
#include "game/objects/GameColors.h"

#include <cstdint>

namespace GameColors {

engine::Color3B arrayToColor3B(const engine::ValueVector& list, engine::Color3B fallback) {
    if (list.size() != 3) {
        return fallback;
    }
    const auto channel = [&](size_t i) {
        // Wraps rather than clamps: 256 becomes 0, not 255.
        return static_cast<uint8_t>(static_cast<uint32_t>(list[i].asInt()) & 0xFFu);
    };
    return engine::Color3B(channel(0), channel(1), channel(2));
}

engine::Color3B stringToColor3B(std::string_view) { return engine::Color3B::WHITE; }

}  // namespace GameColors
