/*
 * Loads a plist with pugixml and copies its frames and metadata into plain records, leaving the
 * values as text. readSheetPlist finds each value through valueOf, and numbersIn can later split
 * such a text into numbers. A file that does not load, or has no frames dictionary, gives a record
 * with parsed still false.
 */
#include "SheetPlistReader.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>

namespace packtest {

namespace {

// The value element that follows <key>name</key> in a plist dictionary.
pugi::xml_node valueOf(pugi::xml_node dict, const char* name) {
    // Keys and values are siblings in turn, so stepping from key to key passes over the values,
    // and keys of nested dictionaries are not seen.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        if (std::strcmp(key.text().get(), name) == 0) {
            return key.next_sibling();
        }
    }
    // An empty node is harmless to callers: pugixml answers it with an empty name and empty text,
    // so lookups can be chained.
    return {};
}

}  // namespace

SheetRecord readSheetPlist(const std::filesystem::path& path) {
    SheetRecord sheet;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        return sheet;
    }
    const pugi::xml_node root = doc.child("plist").child("dict");
    const pugi::xml_node frames = valueOf(root, "frames");
    // A missing entry ends here too, as its name is empty.
    if (std::strcmp(frames.name(), "dict") != 0) {
        return sheet;
    }
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node dict = key.next_sibling();
        FrameRecord record;
        record.frame = valueOf(dict, "frame").text().get();
        record.offset = valueOf(dict, "offset").text().get();
        record.sourceColorRect = valueOf(dict, "sourceColorRect").text().get();
        record.sourceSize = valueOf(dict, "sourceSize").text().get();
        const pugi::xml_node rotated = valueOf(dict, "rotated");
        // A plist boolean is the element name itself, <true/> or <false/>. hasRotated tells a
        // missing entry from a false one.
        record.hasRotated = std::strcmp(rotated.name(), "true") == 0 || std::strcmp(rotated.name(), "false") == 0;
        record.rotated = std::strcmp(rotated.name(), "true") == 0;
        sheet.frames[key.text().get()] = record;
    }
    const pugi::xml_node metadata = valueOf(root, "metadata");
    sheet.format = valueOf(metadata, "format").text().as_llong();
    sheet.size = valueOf(metadata, "size").text().get();
    sheet.textureFileName = valueOf(metadata, "textureFileName").text().get();
    // Missing metadata does not prevent this; format is then 0 and the texts are empty.
    sheet.parsed = true;
    return sheet;
}

std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> numbers;
    const char* p = text.c_str();
    while (*p != '\0') {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            char* end = nullptr;
            numbers.push_back(std::strtod(p, &end));
            // strtod leaves end at p when it converts nothing, as for a lone '-', and p + 1 then
            // keeps the loop moving.
            p = end > p ? end : p + 1;
        } else {
            ++p;
        }
    }
    return numbers;
}

}  // namespace packtest
