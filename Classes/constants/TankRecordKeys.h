// JSON key names of the saved tank-owner record (one object per player tank) and bot record (one object per
// catalogue entry).
#pragma once

#include <string_view>

namespace fortara {

// Tank-owner record only.
inline constexpr std::string_view KeyIsUnlock = "IsUnlock";
// Both records.
inline constexpr std::string_view KeyHitPoint = "HitPoint";
inline constexpr std::string_view KeyPower = "Power";
inline constexpr std::string_view KeyShootRate = "ShootRate";
inline constexpr std::string_view KeySpeed = "Speed";
// Bot record only.
inline constexpr std::string_view KeyRewardBot = "RewardBot";
inline constexpr std::string_view KeyTotalScoreBot = "TotalScoreBot";
inline constexpr std::string_view KeyNameBot = "NameBot";
inline constexpr std::string_view KeyIndexBot = "IndexBot";

}  // namespace fortara
