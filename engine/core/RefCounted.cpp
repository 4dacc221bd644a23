#include "engine/core/RefCounted.h"

#include <cassert>

#include "engine/core/AutoreleasePool.h"

namespace engine {

namespace {
// Everything runs on one thread, so a plain counter is enough.
int64_t liveObjects = 0;
}  // namespace

RefCounted::RefCounted() { ++liveObjects; }

RefCounted::~RefCounted() { --liveObjects; }

void RefCounted::retain() {
    assert(referenceCount > 0 && "retain on a released object");
    ++referenceCount;
}

void RefCounted::release() {
    assert(referenceCount > 0 && "release on a released object");
    if (--referenceCount == 0) delete this;
}

RefCounted* RefCounted::autorelease() {
    AutoreleasePool::getInstance().add(this);
    return this;
}

int64_t RefCounted::liveCount() { return liveObjects; }

}  // namespace engine
