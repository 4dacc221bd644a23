// The process-wide content scale factor, 1 until the Director sets it.
#include "engine/render/ContentScale.h"

#include <cassert>
#include <cmath>

namespace engine {

namespace {
float contentScaleFactor = 1.0f;
}

float getContentScaleFactor() { return contentScaleFactor; }

void setContentScaleFactor(float factor) {
    // Every point size divides by this factor, so zero, negative or NaN would spread
    // infinities through the scene; such a call is a programmer error and is ignored.
    assert(std::isfinite(factor) && factor > 0.0f);
    if (std::isfinite(factor) && factor > 0.0f) {
        contentScaleFactor = factor;
    }
}

}  // namespace engine
