/*
 * Maps key paths to line numbers by walking a parsed property list and counting newlines up to
 * each node's byte offset. readLevelLines parses the text and has Walker fill the map; when
 * parsing fails the map stays empty and the problem fields are set instead. lineOf answers from
 * the map alone, so the XML text need not outlive the parse.
 */
#include "LevelLines.h"

#include <algorithm>
#include <cstring>

#include <pugixml.hpp>

#include "engine/core/Format.h"

namespace levels {

namespace {

struct Walker {
    std::string_view xml;
    LevelLines& out;

    int lineAt(ptrdiff_t offset) const {
        // A negative offset gives 0, the same value lineOf returns for an unknown path.
        if (offset < 0) return 0;
        const auto end = xml.begin() + std::min<ptrdiff_t>(offset, static_cast<ptrdiff_t>(xml.size()));
        return 1 + static_cast<int>(std::count(xml.begin(), end, '\n'));
    }

    void walk(const pugi::xml_node& node, const std::string& path) {
        if (std::strcmp(node.name(), "dict") == 0) {
            for (pugi::xml_node key = node.child("key"); key; key = key.next_sibling("key")) {
                const std::string child = path.empty() ? key.text().get() : path + "." + key.text().get();
                // emplace keeps an existing entry, so a repeated key reports its first line.
                out.lines.emplace(child, lineAt(key.offset_debug()));
                pugi::xml_node value = key.next_sibling();
                if (value) walk(value, child);
            }
        } else if (std::strcmp(node.name(), "array") == 0) {
            int index = 0;
            for (pugi::xml_node element = node.first_child(); element; element = element.next_sibling()) {
                // Only elements advance the index, so other nodes cannot shift the numbering.
                if (element.type() != pugi::node_element) continue;
                const std::string child = engine::formatString("%s[%d]", path, index++);
                out.lines.emplace(child, lineAt(element.offset_debug()));
                walk(element, child);
            }
        }
    }
};

}  // namespace

int LevelLines::lineOf(std::string_view path) const {
    while (!path.empty()) {
        if (const auto it = lines.find(path); it != lines.end()) return it->second;
        // "world[2].id" is tried first, then "world[2]", then "world".
        const size_t cut = path.find_last_of(".[");
        if (cut == std::string_view::npos) break;
        path = path.substr(0, cut);
    }
    return 0;
}

LevelLines readLevelLines(std::string_view xml) {
    LevelLines result;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    Walker walker{xml, result};
    if (!parsed) {
        result.problemLine = walker.lineAt(parsed.offset);
        // Searching from the character before the offset keeps a newline at the offset on the line
        // it ends. With a newline at 3, offset 5 is column 2.
        const auto lineStart = xml.rfind('\n', parsed.offset > 0 ? static_cast<size_t>(parsed.offset) - 1 : 0);
        const int column = static_cast<int>(parsed.offset) -
                           (lineStart == std::string_view::npos ? -1 : static_cast<int>(lineStart));
        result.problem = engine::formatString("not well-formed XML: %s (line %d, column %d)", parsed.description(),
                                              result.problemLine, column);
        return result;
    }
    const pugi::xml_node plist = document.child("plist");
    for (pugi::xml_node root = plist.first_child(); root; root = root.next_sibling()) {
        if (root.type() == pugi::node_element) {
            walker.walk(root, "");
            break;
        }
    }
    return result;
}

}  // namespace levels
