// AnimationBuilder: frame-by-frame sprite animations. For now it holds only the record of
// an animation as a runner definition gives it (AnimationBuilder::AnimationParameters);
// nothing builds an animation from it yet (no base class, no behaviour).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

class AnimationBuilder {
public:
    struct AnimationParameters {
        std::string framesName;  // name of the frame sequence; empty by default
        int32_t nFrames = 0;     // number of frames
        float delay = 0.01f;     // seconds per frame

        AnimationParameters() = default;
        // Keys "delay", "n-frames", "frames-name"; missing keys keep the defaults above.
        explicit AnimationParameters(const engine::ValueMap& map);
        bool operator==(const AnimationParameters&) const = default;
    };
};
