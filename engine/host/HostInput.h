// HostInput: the one way input enters the game from the desktop host. Window pixels
// (origin top-left, y down) are converted to design units through the render view's
// policy and queued on the Director's event dispatcher, which hands them to listeners at
// the start of the next frame. Script input takes the same road. It does not track
// gestures or fingers; callers give each touch its id.
#pragma once

#include "engine/core/Math.h"
#include "engine/host/InputScript.h"

namespace engine::host {

// Queues one touch at a window pixel; returns false (and queues nothing) while there is
// no render view to convert through.
bool queueWindowTouch(TouchPhase phase, int id, Vec2 windowPixel);

// Design units → window pixels through the current render view (unchanged without one).
Vec2 designToWindow(Vec2 designPoint);
// The window's centre in design units.
Vec2 windowCentreInDesign();

}  // namespace engine::host
