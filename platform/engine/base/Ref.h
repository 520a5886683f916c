// Intrusive reference counting shared by every engine object.
//
// A new object starts with one reference owned by its creator. `autorelease` hands that
// reference to the pool, which drops it at the end of the frame; whoever wants to keep the
// object retains it (adding it as a child does that).
#pragma once

#include <cstdint>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Hands the object to onLastRelease (which deletes it) when the last reference goes.
    void release();
    // Gives one reference to the current autorelease pool. Returns this for chaining.
    Ref* autorelease();

    std::uint32_t getReferenceCount() const { return referenceCount_; }

    // Objects alive right now, for leak checks in tests.
    static std::int64_t liveObjectCount();

protected:
    Ref();

    // Runs when the last reference goes: deletes the object. A class that keeps its spent
    // objects for reuse may take the object back instead, with `revive`.
    virtual void onLastRelease() { delete this; }
    // Inside onLastRelease only: the object lives on with one reference, its caller's.
    void revive() { referenceCount_ = 1; }

private:
    std::uint32_t referenceCount_ = 1;
};

}  // namespace engine
