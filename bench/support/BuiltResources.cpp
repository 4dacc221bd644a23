/*
 * Takes the running executable's path, which Linux exposes under /proc, and swaps its last two
 * parts for Resources; a failed read yields the relative path Resources.
 */
#include "support/BuiltResources.h"

#include <system_error>

namespace bench {

std::filesystem::path builtResources() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "Resources";
}

}  // namespace bench
