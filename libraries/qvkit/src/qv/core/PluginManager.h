// The library's plug-in factory: one creation function per plug-in interface. Each plug-in's
// room defines the specialisation for its interface and declares it beside the interface,
// so the core knows no plug-in.
#pragma once

#include <memory>

namespace qv {
namespace core {

class PluginManager {
public:
    // A newly constructed implementation of the interface, owned by the caller.
    template <typename Interface>
    static std::unique_ptr<Interface> createPlugin();
};

}  // namespace core
}  // namespace qv
