// The array of parameter objects.
#pragma once

#include <boost/shared_ptr.hpp>
#include <vector>

#include "sfs2x/data/ISFSArray.h"
#include "sfs2x/data/ISFSObject.h"

namespace Sfs2X {

// A vector of shared object pointers behind the ISFSArray interface. Elements can be appended and
// read but not removed, so an index keeps naming the same object for the array's whole life.
class SFSArray : public ISFSArray {
public:
    // A fresh, empty array.
    static boost::shared_ptr<SFSArray> NewInstance();

    void AddSFSObject(boost::shared_ptr<ISFSObject> value) override;
    std::size_t Size() const override { return elements_.size(); }
    boost::shared_ptr<ISFSObject> GetSFSObject(std::size_t index) const override;
    std::string GetDump() const override;

private:
    std::vector<boost::shared_ptr<ISFSObject>> elements_;
};

}  // namespace Sfs2X
