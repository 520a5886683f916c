/*
 * Maps each type tag to its dump name through a switch.
 */
#include "sfs2x/data/SFSDataType.h"

namespace Sfs2X {

const char* SFSDataTypeName(SFSDataType type) {
    switch (type) {
        case SFSDataType::Null: return "null";
        case SFSDataType::Bool: return "bool";
        case SFSDataType::Int: return "int";
        case SFSDataType::Long: return "long";
        case SFSDataType::Float: return "float";
        case SFSDataType::UtfString: return "utf_string";
        case SFSDataType::IntArray: return "int_array";
        case SFSDataType::FloatArray: return "float_array";
        case SFSDataType::Object: return "sfs_object";
        case SFSDataType::Array: return "sfs_array";
    }
    // Reached only by a value outside the enum, such as one cast from a byte above
    // kLastSFSDataTypeTag, so the result is never null.
    return "unknown";
}

}  // namespace Sfs2X
