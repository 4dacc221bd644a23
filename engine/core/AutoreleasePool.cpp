#include "engine/core/AutoreleasePool.h"

#include <algorithm>
#include <cassert>

#include "engine/core/RefCounted.h"

namespace engine {

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(RefCounted* object) {
    assert(object != nullptr);
    pending.push_back(object);
}

void AutoreleasePool::drain() {
    // Walk by index: a destructor run by release() may autorelease more objects, which
    // appends to (and may reallocate) the vector; those are released in this same pass.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        pending[i]->release();
    }
    // clear() keeps the capacity, so a steady frame loop does not allocate here.
    pending.clear();
}

bool AutoreleasePool::contains(const RefCounted* object) const {
    return std::find(pending.begin(), pending.end(), object) != pending.end();
}

}  // namespace engine
