/*
 * Builds a snapshot from the engine's live counters, the sizes of the game's containers, a walk of
 * the scene tree and two readings of process memory. now() gathers them one after another, and
 * maxOf() folds snapshots together, so a folded result can mix values from different moments. No
 * state is kept here between calls.
 */
#include "SoakCounts.h"

#include <malloc.h>
#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own count (its header is not installed with every compiler package).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <fstream>

#include "engine/app/Director.h"
#include "engine/core/RefCounted.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"

namespace {

// Counts the node itself and then recurses, so systems nested under other systems are included;
// node must not be null.
int64_t liveParticles(const engine::Node* node) {
    int64_t count = 0;
    if (const auto* particles = dynamic_cast<const engine::ParticleSystem*>(node)) count += particles->getParticleCount();
    for (const engine::Node* child : node->getChildren()) count += liveParticles(child);
    return count;
}

}  // namespace

int64_t residentMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t sizePages = 0;
    int64_t residentPages = 0;
    // The file counts in pages, total size first, which is read only to reach the resident figure:
    // 2560 pages of 4096 bytes give 10 MiB.
    if (!(statm >> sizePages >> residentPages)) return 0;
    return residentPages * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

int64_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps directly are counted in hblkhd, not uordblks, so both are
    // needed.
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

SoakCounts SoakCounts::now() {
    SoakCounts counts;
    counts.nodes = engine::Node::liveNodeCount();
    counts.objects = engine::RefCounted::liveCount();
    // Without a game, or below without a running scene, the fields keep their initial 0.
    if (const Game* game = AppData::getInstance()->game) {
        counts.blocks = static_cast<int64_t>(game->getBlocks().size());
        counts.gameObjects = static_cast<int64_t>(game->getObjects().size());
        counts.messages = static_cast<int64_t>(game->getMessages().size());
    }
    if (const engine::Scene* scene = engine::Director::getInstance().getRunningScene()) {
        counts.particles = liveParticles(scene);
    }
    counts.residentBytes = residentMemoryBytes();
    counts.heapBytes = heapBytesInUse();
    return counts;
}

SoakCounts SoakCounts::maxOf(const SoakCounts& a, const SoakCounts& b) {
    // Each field is copied by hand: one added to the struct but not here would stay 0 in every
    // maximum.
    SoakCounts m;
    m.nodes = std::max(a.nodes, b.nodes);
    m.objects = std::max(a.objects, b.objects);
    m.blocks = std::max(a.blocks, b.blocks);
    m.gameObjects = std::max(a.gameObjects, b.gameObjects);
    m.messages = std::max(a.messages, b.messages);
    m.particles = std::max(a.particles, b.particles);
    m.residentBytes = std::max(a.residentBytes, b.residentBytes);
    m.heapBytes = std::max(a.heapBytes, b.heapBytes);
    return m;
}
