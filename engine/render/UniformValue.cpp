// Uniform values compared by value, and the process-wide numbering of uniform names.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/render/RenderBackend.h"

namespace engine {

namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// FNV-1a over bytes: cheap, and good enough to tell uniform lists apart before the exact
// comparison that follows an equal hash.
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t mix(uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

}  // namespace

bool UniformValue::operator==(const UniformValue& other) const {
    if (components != other.components || name != other.name) return false;
    const int count = std::clamp(components, 0, 16);
    return std::equal(values, values + count, other.values);
}

uint32_t uniformNameId(std::string_view name) {
    static std::mutex lock;
    static auto* ids = new std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>>();
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = ids->find(name);
    if (found != ids->end()) return found->second;
    const auto id = static_cast<uint32_t>(ids->size() + 1);
    ids->emplace(std::string(name), id);
    return id;
}

uint64_t hashUniforms(const std::vector<UniformValue>& uniforms) {
    uint64_t hash = kFnvOffset;
    for (const UniformValue& u : uniforms) {
        hash = mix(hash, u.name.data(), u.name.size());
        const int count = std::clamp(u.components, 0, 16);
        hash = mix(hash, &count, sizeof count);
        // -0.0 and 0.0 compare equal but differ in bits: hash them alike.
        for (int i = 0; i < count; ++i) {
            const float value = u.values[i] == 0.0f ? 0.0f : u.values[i];
            hash = mix(hash, &value, sizeof value);
        }
    }
    return hash;
}

}  // namespace engine
