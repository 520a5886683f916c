// The value types a parameter object can hold: only those the game's requests and answers use.
// Their numbers are also the type tags of the wire form (README.md), so they never change.
#pragma once

#include <cstdint>

namespace Sfs2X {

enum class SFSDataType : std::uint8_t {
    Null = 0,
    Bool = 1,
    Int = 2,         // signed 32-bit
    Long = 3,        // signed 64-bit
    Float = 4,       // 32-bit IEEE 754
    UtfString = 5,   // UTF-8 text
    IntArray = 6,    // list of Int
    FloatArray = 7,  // list of Float
    Object = 8,      // nested parameter object
    Array = 9,       // list of parameter objects
};

// The last tag in use; a byte above it is no type.
constexpr std::uint8_t kLastSFSDataTypeTag = static_cast<std::uint8_t>(SFSDataType::Array);

// How many objects and arrays may nest, the outermost counting as one. Deep enough for any
// message the game builds (three levels at most), shallow enough that a hostile frame cannot
// exhaust the decoder's stack. Dumps stop there too, so a cycle of shared objects cannot loop.
constexpr int kMaxNestingLevels = 32;

// Lower-case name for dumps ("int", "utf_string", "sfs_object", ...).
const char* SFSDataTypeName(SFSDataType type);

}  // namespace Sfs2X
