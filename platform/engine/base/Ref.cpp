/*
 * Counts references on each object and, through construction and destruction, keeps one
 * process-wide tally of live objects.
 */
#include "engine/base/Ref.h"

#include <atomic>
#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

namespace {
std::atomic<std::int64_t> liveObjects{0};
}

Ref::Ref() { ++liveObjects; }

Ref::~Ref() { --liveObjects; }

void Ref::retain() {
    assert(referenceCount_ > 0 && "retain of a released object");
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0 && "release of a released object");
    // The count is already zero when onLastRelease runs, so an override that keeps the object must
    // call revive.
    if (--referenceCount_ == 0) {
        onLastRelease();
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

std::int64_t Ref::liveObjectCount() { return liveObjects.load(); }

}  // namespace engine
