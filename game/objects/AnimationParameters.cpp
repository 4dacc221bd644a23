// The animation record of AnimationBuilder, read from a runner definition's "animation".
#include "game/objects/AnimationBuilder.h"

AnimationBuilder::AnimationParameters::AnimationParameters(const engine::ValueMap& map) {
    if (const auto it = map.find("delay"); it != map.end()) {
        delay = it->second.asFloat();
    }
    if (const auto it = map.find("n-frames"); it != map.end()) {
        nFrames = it->second.asInt();
    }
    if (const auto it = map.find("frames-name"); it != map.end()) {
        framesName = it->second.asString();
    }
}
