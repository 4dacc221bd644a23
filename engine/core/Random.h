// The seedable random generator. The same seed gives the same sequence on every platform:
// the generator and the mapping to ranges are our own, not the standard library's
// distributions (which differ between implementations).
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t next();  // 64 uniformly random bits
    // Uniform integer in [min, max], both included; min > max swaps them.
    int randomInt(int min, int max);
    // Uniform real in [min, max).
    float randomReal(float min, float max);
    // Uniform real in [0, 1).
    double random01();

private:
    uint64_t state[4]{};
};

// The process-wide generator (the host seeds it from --seed).
Random& random();

}  // namespace engine
