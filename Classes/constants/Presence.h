// How an online player's presence is shown: its text key and colour, by UserState.
#pragma once

#include <string_view>

#include "constants/ConstantMap.h"
#include "constants/UserState.h"
#include "engine/base/Color.h"

namespace fortara {

// Translation key of each presence.
inline constexpr auto UserStateKeys = makeConstantMap<UserState, std::string_view>({
    {UserState::Offline, "player_state_offline_key"},
    {UserState::Idle, "player_state_idle_key"},
    {UserState::Online, "player_state_online_key"},
});

// Colour of each presence: white offline, green idle, red in a match.
inline constexpr auto UserStateColors = makeConstantMap<UserState, engine::Color3B>({
    {UserState::Offline, engine::Color3B(255, 255, 255)},
    {UserState::Idle, engine::Color3B(0, 255, 0)},
    {UserState::Online, engine::Color3B(255, 0, 0)},
});

static_assert(UserStateKeys.size() == 3 && UserStateKeys.isInKeyOrder());
static_assert(UserStateColors.size() == 3 && UserStateColors.isInKeyOrder());

}  // namespace fortara
