// Excerpt: the safe way to quote a piece of outside input (a file's text, a script line,
// a URI) in a message. It keeps at most a short prefix and writes every control
// character as an escape, so that a hostile file can neither flood a log nor send
// commands to the terminal that shows it. It does not decide what is worth quoting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kExcerptBytes = 60;

// `text` with control characters (below 0x20, and 0x7f) written as \n, \r, \t or \xNN and
// a backslash as \\; when it is longer than `maxBytes`, its first `maxBytes` bytes
// followed by "... (N bytes)" with N the whole length.
std::string excerpt(std::string_view text, std::size_t maxBytes = kExcerptBytes);

}  // namespace engine
