// The one way the engine's and the game's factories make a counted object: allocate
// without throwing, run the object's initialisation, and hand the object back
// autoreleased (the current frame holds its one reference until something retains it),
// or null, with nothing left alive, when the allocation or the initialisation fails.
// It does not retain, attach or log: the factory around it decides what a failure says.
// A class whose constructor is not public lets it in with `friend class engine::Factory;`.
#pragma once

#include <functional>
#include <new>
#include <utility>

namespace engine {

class Factory {
public:
    // Constructs a T from `args`, then calls `init(T&)`; false destroys the object.
    template <typename T, typename Init, typename... Args>
    static T* make(Init&& init, Args&&... args) {
        T* object = new (std::nothrow) T(std::forward<Args>(args)...);
        if (object == nullptr) return nullptr;
        if (!std::invoke(std::forward<Init>(init), *object)) {
            object->release();
            return nullptr;
        }
        object->autorelease();
        return object;
    }

    // For a T whose constructor is its whole initialisation (the timed actions, touches).
    template <typename T, typename... Args>
    static T* makeConstructed(Args&&... args) {
        return make<T>([](T&) { return true; }, std::forward<Args>(args)...);
    }
};

}  // namespace engine
