// The binary form of one parameter object (README.md, "Object encoding"): an entry count, then
// per entry a length-prefixed key, a type tag and the value; numbers big-endian.
//
// Decoding takes bytes from the network: it never reads past the input, never allocates more
// than the input holds (every length and count is checked against the bytes left), limits
// nesting to kMaxNestingLevels, and refuses anything malformed with a reason to log.
// Encoding refuses what decoding would refuse, so a peer never receives such an object.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sfs2x/data/ISFSObject.h"
#include "sfs2x/data/SFSObject.h"

namespace Sfs2X {
namespace Protocol {

class ByteReader;

class ObjectCodec {
public:
    // Appends the encoding of object to out. False, with out as it was and the reason, for an
    // empty, over-long or invalid UTF-8 key, an invalid UTF-8 text or too deep a nesting.
    static bool Encode(const ISFSObject& object, std::vector<std::uint8_t>& out, std::string& reason);

    // Decodes exactly size bytes as one object; null with the reason when they are not one.
    static boost::shared_ptr<SFSObject> Decode(const std::uint8_t* data, std::size_t size, std::string& reason);
    // Decodes one object at the reader's position, leaving the reader after it.
    static boost::shared_ptr<SFSObject> DecodeFrom(ByteReader& reader, std::string& reason);
};

}  // namespace Protocol
}  // namespace Sfs2X
