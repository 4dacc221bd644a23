// Where things stand in a level file: the line of every key and list element, by the key
// path the checker and the prover name them with ("world[2].objects[0].id"), and the
// parser's own message, with its line, for a file that is not well-formed XML. It reads
// the XML only; what the values mean is LevelCheck's business.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace levels {

struct LevelLines {
    std::map<std::string, int, std::less<>> lines;  // key path → line (1-based)
    std::string problem;  // not well-formed: the parser's message, with its line and column
    int problemLine = 0;

    // The line of `path`, or of the nearest enclosing record it lies in; 0 when unknown.
    int lineOf(std::string_view path) const;
};

LevelLines readLevelLines(std::string_view xml);

}  // namespace levels
