/*
 * Picks an analytics back-end by type; a value outside the enum gets the no-op one too, so the
 * result is never null.
 */
#include "services/AnalyticsFactory.h"

#include "services/FirebaseAnalytics.h"
#include "services/NullAnalytics.h"

namespace fortara {

std::unique_ptr<AnalyticsInterface> AnalyticsFactory::create(Type type) {
    if (type == Type::Firebase) {
        return std::make_unique<FirebaseAnalytics>();
    }
    return std::make_unique<NullAnalytics>();
}

}  // namespace fortara
