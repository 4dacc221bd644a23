// A whole file's bytes; empty when it cannot be read (the test's own checks say why).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace engine::test {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace engine::test
