/*
 * Keeps shared pointers to objects in a vector and leaves the text form to DumpWriter.
 */
#include "sfs2x/data/SFSArray.h"

#include <boost/make_shared.hpp>

#include "sfs2x/data/DumpWriter.h"
#include "sfs2x/data/SFSObject.h"

namespace Sfs2X {

boost::shared_ptr<SFSArray> SFSArray::NewInstance() { return boost::make_shared<SFSArray>(); }

void SFSArray::AddSFSObject(boost::shared_ptr<ISFSObject> value) {
    if (!value) {
        // Keeps every element non-null, so a null from GetSFSObject can only mean an index past
        // the end.
        value = SFSObject::NewInstance();
    }
    elements_.push_back(std::move(value));
}

boost::shared_ptr<ISFSObject> SFSArray::GetSFSObject(std::size_t index) const {
    return index < elements_.size() ? elements_[index] : boost::shared_ptr<ISFSObject>();
}

std::string SFSArray::GetDump() const { return DumpWriter::Dump(*this); }

}  // namespace Sfs2X
