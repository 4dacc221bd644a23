// Ref<T>: an owning smart pointer over an intrusively counted object. Lists of nodes hold
// Ref<T> so that an entry keeps its node alive until it leaves the list.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes a new reference on `object` (the caller keeps its own).
    explicit Ref(T* object) : pointer(object) { if (pointer) pointer->retain(); }
    Ref(const Ref& other) : Ref(other.pointer) {}
    Ref(Ref&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    template <typename U>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    ~Ref() { reset(); }

    Ref& operator=(const Ref& other) { Ref(other).swap(*this); return *this; }
    Ref& operator=(Ref&& other) noexcept { Ref(std::move(other)).swap(*this); return *this; }
    Ref& operator=(std::nullptr_t) { reset(); return *this; }

    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = std::exchange(pointer, object);
        if (old) old->release();
    }
    void swap(Ref& other) noexcept { std::swap(pointer, other.pointer); }

    T* get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.pointer == b.pointer; }
    friend bool operator==(const Ref& a, const T* b) { return a.pointer == b; }

private:
    T* pointer = nullptr;
};

}  // namespace engine
