// The page's debug hook: C functions the page script (and the browser tests) call to read
// the running game: frames run, whether a --frames run is over, and the running scene as
// the JSON of --dump-tree. They only read.
#pragma once

#include <cstdint>

extern "C" {
// Frames the page has run so far.
double pebbleWebFrames();
// Frames the game has drawn (none while it is in the background).
double pebbleWebDrawnFrames();
// 1 once a --frames run has drawn its last frame, else 0.
int pebbleWebFinished();
// The running scene as JSON ("null" with none); valid until the next call.
const char* pebbleWebSceneTree();
// Where the first visible node showing `text` (a label's text) has its anchor, in canvas
// pixels from the top-left, as JSON "[x,y]"; "null" when no such node is shown. Valid
// until the next call.
const char* pebbleWebTextPoint(const char* text);
// The box of the button (menu item) that shows `text`, in canvas pixels from the
// top-left, as JSON "[left,top,right,bottom]"; "null" when no shown button has it.
// Valid until the next call.
const char* pebbleWebButtonBox(const char* text);
}
