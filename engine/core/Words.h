// splitWords: the words of one line of a text format (input scripts, sound recipes),
// split at spaces, tabs and a stray carriage return. Header-only, so that the build
// tools that do not link the engine can use it too. It knows no comments or quoting.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

inline std::vector<std::string_view> splitWords(std::string_view line) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace engine
