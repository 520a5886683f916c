// An array of the game-server client API. The game only sends arrays of parameter objects
// (the idle-player list), so that is the one element type. Held in boost::shared_ptr.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <string>

namespace Sfs2X {

class ISFSObject;

class ISFSArray {
public:
    virtual ~ISFSArray() = default;

    // Appends the object (shared, not copied); a null pointer appends an empty object, so the
    // element count always matches the calls.
    virtual void AddSFSObject(boost::shared_ptr<ISFSObject> value) = 0;
    virtual std::size_t Size() const = 0;
    // The element at index, or null past the end.
    virtual boost::shared_ptr<ISFSObject> GetSFSObject(std::size_t index) const = 0;

    // Readable text for tests and diagnostics (see ISFSObject::GetDump).
    virtual std::string GetDump() const = 0;
};

}  // namespace Sfs2X
