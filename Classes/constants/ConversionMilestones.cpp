#include "constants/ConversionMilestones.h"

namespace fortara {

std::string formatConversionEvent(std::string_view eventFormat, std::int32_t count) {
    // A plain replacement rather than printf: the formats are data, and each has exactly one place.
    constexpr std::string_view place = "%d";
    std::string name(eventFormat);
    const std::size_t at = name.find(place);
    if (at != std::string::npos) {
        name.replace(at, place.size(), std::to_string(count));
    }
    return name;
}

}  // namespace fortara
