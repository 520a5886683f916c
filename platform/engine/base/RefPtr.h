// A counted-reference holder: retains what it holds, releases it when let go.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

// A non-null object_ stands for one reference that this holder must give back; copying adds a
// reference, moving hands the existing one over.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds a reference of its own and does not take over the creator's: a newly made object goes
    // from one to two and still needs its creator's release or autorelease.
    RefPtr(T* object) : object_(object) { retainObject(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(); }
    // Takes the reference along with the pointer, so the count does not change and `other` ends up
    // empty.
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : object_(other.get()) { retainObject(); }
    ~RefPtr() { releaseObject(); }

    RefPtr& operator=(const RefPtr& other) { return reset(other.object_); }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            releaseObject();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) { return reset(object); }
    RefPtr& operator=(std::nullptr_t) { return reset(nullptr); }

    RefPtr& reset(T* object = nullptr) {
        // The new object is retained before the old one is released, since destroying the old one
        // could drop the last other reference to the new. Resetting to the same pointer changes
        // nothing.
        if (object != object_) {
            T* old = object_;
            object_ = object;
            retainObject();
            if (old) {
                old->release();
            }
        }
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const T* object) const { return object_ == object; }
    bool operator!=(const T* object) const { return object_ != object; }

private:
    void retainObject() {
        if (object_) {
            object_->retain();
        }
    }
    void releaseObject() {
        if (object_) {
            object_->release();
        }
    }

    T* object_ = nullptr;
};

}  // namespace engine
