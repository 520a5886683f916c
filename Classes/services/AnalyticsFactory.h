// Makes an analytics back-end of a kind; the loading scene registers what it makes.
#pragma once

#include <cstdint>
#include <memory>

#include "services/AnalyticsInterface.h"

namespace fortara {

class AnalyticsFactory {
public:
    // Every value but Firebase gives the no-op back-end; the game asks for 0.
    enum class Type : std::int32_t {
        Null = 0,
        Firebase = 1,
    };

    // A new back-end owned by the caller.
    static std::unique_ptr<AnalyticsInterface> create(Type type);
};

}  // namespace fortara
