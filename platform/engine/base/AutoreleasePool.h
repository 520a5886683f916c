// The pool that takes over autoreleased references; the director drains it at the end of
// every frame.
#pragma once

#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    // The pool of the engine thread.
    static AutoreleasePool& current();

    void addObject(Ref* object);
    // Releases every object handed over so far. Objects autoreleased while draining
    // wait for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    // The list being drained; kept between drains so that a frame's first autorelease finds
    // room (a full field hands the pool dozens of objects a frame).
    std::vector<Ref*> draining_;
    bool isDraining_ = false;
};

}  // namespace engine
