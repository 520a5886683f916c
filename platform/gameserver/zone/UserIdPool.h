// Server user ids: the lowest free one from 1 to kMaxUserId, so ids are reused once their
// user is gone, and never 0.
#pragma once

#include <cstdint>
#include <iterator>
#include <set>

namespace gameserver {

class UserIdPool {
public:
    // The clients number their own enemies and bullets from 10001 up, and a player's tank
    // carries its user's id: user ids must stay below that.
    static constexpr std::int32_t kMaxUserId = 10000;

    // 0 when every id is taken.
    std::int32_t take();
    // Gives back an id taken earlier; anything else is ignored.
    void give(std::int32_t id);

private:
    std::int32_t next_ = 1;        // lowest id never taken yet
    std::set<std::int32_t> freed_;  // given back, all below next_
};

}  // namespace gameserver
