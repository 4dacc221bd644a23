// Intrusive reference counting for every engine object that lives in the scene graph.
// An object starts with one reference held by whoever created it; `autorelease()` hands
// that reference to the frame's AutoreleasePool, which drops it when the frame ends.
// It does not do weak references or thread-safe counting: everything runs on one thread.
#pragma once

#include <cstdint>

namespace engine {

// Counted objects are made through Factory (engine/core/Factory.h).
class Factory;

class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted();

    void retain();
    // Drops one reference; the object deletes itself when the count reaches zero.
    void release();
    // Queues one release for the end of the current frame and returns this object.
    RefCounted* autorelease();

    uint32_t getReferenceCount() const { return referenceCount; }

    // Number of RefCounted objects alive in the process; leak tests compare it
    // before and after a scenario.
    static int64_t liveCount();

protected:
    RefCounted();

private:
    uint32_t referenceCount = 1;
};

}  // namespace engine
