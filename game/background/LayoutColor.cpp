/*
 * Checks type and length before its single write, so a caller can preload a default; entries are
 * narrowed without clamping, so 256 becomes 0.
 */
#include "game/background/LayoutColor.h"

#include <cstdint>

bool layoutColor(const engine::Value& value, engine::Color3B& color) {
    if (value.getType() != engine::Value::Type::Vector) return false;
    const engine::ValueVector& entries = value.asValueVector();
    if (entries.size() < 3) return false;
    color = engine::Color3B(static_cast<uint8_t>(entries[0].asInt()), static_cast<uint8_t>(entries[1].asInt()),
                            static_cast<uint8_t>(entries[2].asInt()));
    return true;
}
