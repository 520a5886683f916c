/*
 * Walks the calling thread's stack with the unwinder into an array of addresses, then names each
 * address through the dynamic linker. The dump that returns a string chains the two steps over a
 * buffer of its own.
 */
#include "qv/core/Backtrace.h"

#include <dlfcn.h>

#include <iomanip>
#include <sstream>
#include <vector>

namespace qv {
namespace core {

namespace {
// Cursor over the caller's array: current is the next free slot, end is one past the last.
struct BacktraceState {
    void** current;
    void** end;
};
}  // namespace

_Unwind_Reason_Code unwindCallback(struct _Unwind_Context* context, void* state) {
    auto* walk = static_cast<BacktraceState*>(state);
    const uintptr_t pc = _Unwind_GetIP(context);
    if (pc == 0) {
        // A frame with no address takes no slot, and the walk goes on.
        return _URC_NO_REASON;
    }
    if (walk->current == walk->end) {
        // The array is full; a code other than _URC_NO_REASON makes _Unwind_Backtrace stop.
        return _URC_END_OF_STACK;
    }
    *walk->current++ = reinterpret_cast<void*>(pc);
    return _URC_NO_REASON;
}

size_t captureBacktrace(void** buffer, size_t capacity) {
    BacktraceState state{buffer, buffer + capacity};
    _Unwind_Backtrace(unwindCallback, &state);
    return static_cast<size_t>(state.current - buffer);
}

void dumpBacktrace(std::ostream& out, void** buffer, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Dl_info info{};
        const char* symbol = "";
        // The symbol stays empty when dladdr finds no loaded object for the address, or an object
        // but no name.
        if (dladdr(buffer[i], &info) != 0 && info.dli_sname != nullptr) {
            symbol = info.dli_sname;
        }
        out << "  #" << std::setw(2) << i << ": " << buffer[i] << "  " << symbol << "\n";
    }
}

std::string dumpBacktrace(size_t maxFrames) {
    std::vector<void*> buffer(maxFrames);
    const size_t count = captureBacktrace(buffer.data(), maxFrames);
    std::ostringstream out;
    dumpBacktrace(out, buffer.data(), count);
    return out.str();
}

}  // namespace core
}  // namespace qv
