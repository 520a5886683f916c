// The three lobby slots a pre-match room fills (leave room, matching state, start answer):
// each filled with a functor known by type and room, and emptied only while it still holds
// that room, so a later room's slots are never cleared by an older one going. Engine thread
// only.
#pragma once

#include <memory>

#include <boost/shared_ptr.hpp>

#include "online/MatchingState.h"
#include "online/SmartfoxLayer.h"
#include "online/UserInfo.h"
#include "sfs2x/entities/User.h"

namespace fortara {

template <class Room>
class PreMatchSlots {
public:
    struct Leave {
        Room* room;
        void operator()(boost::shared_ptr<Sfs2X::Entities::User> user) const { room->onPlayerLeaveRoom(user); }
    };
    struct Matching {
        Room* room;
        void operator()(std::shared_ptr<UserInfo> user, MatchingState state) const {
            room->onMatchingStateGet(user, state);
        }
    };
    struct Start {
        Room* room;
        void operator()(SmartfoxLayer::Params params) const { room->onStartGame(params); }
    };

    // Whether the slot's function is this room's functor of that kind.
    template <class Slot, class Function>
    static bool holds(const Function& function, const Room* room) {
        const Slot* slot = function.template target<Slot>();
        return slot != nullptr && slot->room == room;
    }

    static void install(Room* room) {
        if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
            lobby->setLeaveRoomCallback(Leave{room});
            lobby->setMatchingStateCallback(Matching{room});
            lobby->setStartGameSmartfoxCallback(Start{room});
        }
    }

    static void release(const Room* room) {
        // The lobby's own instance only: a room going at exit must not make one.
        SmartfoxLayer* lobby = SmartfoxLayer::sharedInstance_;
        if (!lobby) {
            return;
        }
        if (holds<Leave>(lobby->getLeaveRoomCallback(), room)) lobby->setLeaveRoomCallback({});
        if (holds<Matching>(lobby->getMatchingStateCallback(), room)) lobby->setMatchingStateCallback({});
        if (holds<Start>(lobby->getStartGameSmartfoxCallback(), room)) lobby->setStartGameSmartfoxCallback({});
    }
};

}  // namespace fortara
