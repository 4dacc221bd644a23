// Fuzz target: arbitrary bytes as a property-list document. Parsing never crashes, and
// whatever it gives can be written back and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const engine::Value value = engine::plist::parse(xml);
    const std::string written = engine::plist::write(value);
    engine::plist::parse(written);
    engine::plist::parseMap(xml);
    engine::plist::parseVector(xml);
    return 0;
}
