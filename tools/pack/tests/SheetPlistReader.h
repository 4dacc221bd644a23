// SheetPlistReader: reads a sprite-sheet plist back for the tests, independently of the
// writer: every frame's values as text and as numbers, and the metadata. It checks the
// layout only as far as the tests need it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace packtest {

struct FrameRecord {
    std::string frame;
    std::string offset;
    std::string sourceColorRect;
    std::string sourceSize;
    bool rotated = false;
    bool hasRotated = false;
};

struct SheetRecord {
    bool parsed = false;  // the file is a well-formed plist with a frames dictionary
    std::map<std::string, FrameRecord> frames;
    long long format = 0;
    std::string size;
    std::string textureFileName;
};

SheetRecord readSheetPlist(const std::filesystem::path& path);

// The numbers in a text such as "{{1,2},{3,4}}", in order.
std::vector<double> numbersIn(const std::string& text);

}  // namespace packtest
