// SoakCounts: what a long run is watched for, read from the running game at one moment:
// live nodes and reference-counted objects, the run's blocks, game objects and messages,
// the live particles of every particle system in the scene, and the process's resident
// memory and heap in use. It reads only; it does not change the game or decide what is too much.
#pragma once

#include <cstdint>

struct SoakCounts {
    int64_t nodes = 0;      // every live node, in the scene or not
    int64_t objects = 0;    // every live reference-counted object
    int64_t blocks = 0;     // the running game's track blocks; 0 without a game
    int64_t gameObjects = 0;  // its obstacles and pickups
    int64_t messages = 0;     // its hint messages
    int64_t particles = 0;    // live particles in the running scene
    int64_t residentBytes = 0;  // resident memory of the process; 0 where unknown
    // Heap bytes the program holds: what it allocated and has not freed, without what the
    // allocator keeps for later (AddressSanitizer's quarantine, free lists).
    int64_t heapBytes = 0;

    // The counts now.
    static SoakCounts now();
    // Field by field, the larger of the two.
    static SoakCounts maxOf(const SoakCounts& a, const SoakCounts& b);
};

// Resident memory of this process in bytes (/proc/self/statm); 0 where it cannot be read.
int64_t residentMemoryBytes();
// Heap bytes in use by the program (see SoakCounts::heapBytes).
int64_t heapBytesInUse();
