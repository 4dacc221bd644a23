// The content scale factor: how many texture pixels make one design unit. The Director
// sets it at start-up (1/3, 2/3 or 1 by screen density); textures and sprite frames
// divide their pixel sizes by it.
#pragma once

namespace engine {

float getContentScaleFactor();
void setContentScaleFactor(float factor);

}  // namespace engine
