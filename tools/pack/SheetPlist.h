// SheetPlist: writes the frame records of a packed sheet as an XML property list in the
// common sprite-sheet layout (format 2: a `frames` dictionary with frame, offset, rotated,
// sourceColorRect and sourceSize for each frame; `metadata` with format, size and the
// texture's bare file name). It does not pack or read anything.
#pragma once

#include <string>
#include <string_view>

#include "tools/pack/SheetLayout.h"

namespace pack {

// The plist text for the frames of `sheet` that plist number `plist` lists (all of them
// when the texture has one plist); the texture is stored next to the plist as
// `textureFileName`. Frames appear sorted by name, so equal sheets give equal text.
std::string sheetPlistText(const Sheet& sheet, std::string_view textureFileName, int plist = 0);

// Text for a number as the plist writes it: integers without a decimal point, other
// values in their shortest exact decimal form ("0.5", "-12.5").
std::string plistNumber(double value);

}  // namespace pack
