// Colours in background layout files: a list whose first three entries are read as
// integers r, g, b (narrowed to 8 bits); further entries are ignored. A shorter list, or
// a value that is not a list, leaves the colour as it was.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Value.h"

// True when `value` gave a colour (written into `color`).
bool layoutColor(const engine::Value& value, engine::Color3B& color);
