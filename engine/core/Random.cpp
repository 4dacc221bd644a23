#include "engine/core/Random.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {

uint64_t splitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::setSeed(uint64_t seed) {
    uint64_t x = seed;
    for (uint64_t& s : state) s = splitMix64(x);
}

uint64_t Random::next() {
    // xoshiro256**
    const uint64_t result = rotl(state[1] * 5, 7) * 9;
    const uint64_t t = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = rotl(state[3], 45);
    return result;
}

int Random::randomInt(int min, int max) {
    if (min > max) std::swap(min, max);
    // At most 2^32 values, so the span fits in 64 bits even for the full int range.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    // Rejection sampling: drawing only from [threshold, 2^64) makes that count of values a
    // multiple of span, so the remainder below carries no bias.
    const uint64_t threshold = (0 - span) % span;
    uint64_t r = next();
    while (r < threshold) r = next();
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::randomReal(float min, float max) {
    // 24 random bits give every float step of [0, 1) with equal weight.
    const double unit = static_cast<double>(next() >> 40) * 0x1.0p-24;
    // In double so that a span such as -FLT_MAX..FLT_MAX does not overflow.
    const double value = min + (static_cast<double>(max) - min) * unit;
    float result = static_cast<float>(value);
    // Rounding to float can land on max itself; the range excludes it.
    if (max > min && result >= max) result = std::nextafter(max, min);
    return result;
}

double Random::random01() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

Random& random() {
    static Random generator;
    return generator;
}

}  // namespace engine
