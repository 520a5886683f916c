// Stack capture and dump for diagnostics.
#pragma once

#include <unwind.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace qv {
namespace core {

// Walk step of captureBacktrace; state is the walk's BacktraceState.
_Unwind_Reason_Code unwindCallback(struct _Unwind_Context* context, void* state);

// Return addresses of the calling thread's stack, innermost first, this frame included.
size_t captureBacktrace(void** buffer, size_t capacity);

// One line per address: "  #<index, width 2>: <address>  <symbol>".
void dumpBacktrace(std::ostream& out, void** buffer, size_t count);
std::string dumpBacktrace(size_t maxFrames);

}  // namespace core
}  // namespace qv
