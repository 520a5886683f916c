#include "sfs2x/protocol/Utf8Validator.h"

#include <rapidjson/encodings.h>

namespace Sfs2X {
namespace Protocol {

namespace {

// Reads within the text only: past its end it yields 0, which no sequence accepts as a
// continuation byte, so a cut-off sequence fails instead of reading beyond the buffer.
struct BoundedInput {
    using Ch = char;
    const char* next;
    const char* end;
    Ch Take() { return next < end ? *next++ : '\0'; }
};

struct DiscardOutput {
    void Put(char) {}
};

}  // namespace

bool Utf8Validator::IsValid(const char* data, std::size_t size) {
    BoundedInput input{data, data + size};
    DiscardOutput output;
    while (input.next < input.end) {
        if (!rapidjson::UTF8<char>::Validate(input, output)) {
            return false;
        }
    }
    return true;
}

}  // namespace Protocol
}  // namespace Sfs2X
