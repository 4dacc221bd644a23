// The pool of references to drop at the end of the frame. The Director drains it as the
// last step of every frame; tests drain it by hand. There is one pool: no nesting.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class RefCounted;

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void add(RefCounted* object);
    // Releases every queued reference once. Objects autoreleased while draining (by a
    // destructor) are released in the same call.
    void drain();
    std::size_t size() const { return pending.size(); }
    bool contains(const RefCounted* object) const;

private:
    std::vector<RefCounted*> pending;
};

}  // namespace engine
