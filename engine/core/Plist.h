// Reading XML property lists into Value. Handles dict, array, string, integer, real, true
// and false; any other element becomes a null Value. Malformed XML gives an empty map or
// list, never a crash. It does not write plists except for the key-value store's own file.
#pragma once

#include "engine/core/Value.h"

#include <string>
#include <string_view>

namespace engine::plist {

// Elements nested deeper than this below the root (the root is depth 0) read as null:
// no real data file nests so deep, and the recursive reader must not run out of stack.
inline constexpr int kMaxNestingDepth = 256;

// Parses a whole document; the root element inside <plist> decides the kind.
Value parse(std::string_view xml);
// The same; when the document gives no value, `problem` says why ("not well-formed XML
// at byte 12: ..."), else it is cleared.
Value parse(std::string_view xml, std::string* problem);
// The root as a map; a root of another kind, or a document that does not parse, is empty.
ValueMap parseMap(std::string_view xml);
ValueVector parseVector(std::string_view xml);
// Writes a Value as a plist document (used by UserDefault and the tools).
std::string write(const Value& value);

}  // namespace engine::plist
