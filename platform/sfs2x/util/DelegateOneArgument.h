// A listener of the client API: a free function and the context value it is called with.
// Two delegates are equal when both the function and the context are, so a listener can be
// removed with a newly made delegate of the same handler and context.
#pragma once

#include <boost/shared_ptr.hpp>

namespace Sfs2X {
namespace Core {
class BaseEvent;
}

namespace Util {

template <typename Argument>
class DelegateOneArgument {
public:
    // The context is an opaque 64-bit value: the caller's object, cast to a number.
    using Context = unsigned long long;
    using Function = void (*)(Context context, Argument argument);
    static_assert(sizeof(Context) == 8, "contexts hold a 64-bit value");

    DelegateOneArgument(Function function, Context context) : function_(function), context_(context) {}

    // Calls the function with the context; a null function does nothing.
    void Invoke(Argument argument) const {
        if (function_ != nullptr) {
            function_(context_, argument);
        }
    }

    Function GetFunction() const { return function_; }
    Context GetContext() const { return context_; }

    bool operator==(const DelegateOneArgument& other) const {
        return function_ == other.function_ && context_ == other.context_;
    }
    bool operator!=(const DelegateOneArgument& other) const { return !(*this == other); }

private:
    Function function_;
    Context context_;
};

// The delegate of every event listener.
using EventListenerDelegate = DelegateOneArgument<boost::shared_ptr<Core::BaseEvent>>;

}  // namespace Util
}  // namespace Sfs2X
