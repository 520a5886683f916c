// The match peer's player actions at battle frames the test names, and what the partner's side
// sees of them. `booster=FRAME:INDEX`: the saved booster list holds that one booster, then the
// battle's booster button and, once the picker has settled, its booster are tapped as a finger
// would. `lastlife=FRAME:pay|wait`: the local tank is on its last life and takes a deadly enemy
// hit (told to the partner as its owner tells one), then the revive offer's coin button is
// tapped, or the offer left to run out. The partner's side is watched: when its tank went down
// and came back, its shield as each of its boosters landed, and its declined revives. Engine
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "online/SmartfoxLayer.h"

namespace fortara {
class Game;
}  // namespace fortara

namespace host {

class MatchActions {
public:
    // A dialog stands this long (half a second) before it is tapped, as the tap driver waits.
    static constexpr long kSettleFrames = 30;
    // An action that cannot go on this many frames after its start fails the match.
    static constexpr long kWaitFrames = 600;
    // The partner's boosters, and its tank's downs, a report lists.
    static constexpr std::size_t kReported = 16;
    // The peer's own touch id (the mouse plays 0, the keyboard 1 and 2, the command mode 3).
    static constexpr int kTouch = 5;

    struct Plan {
        long boosterFrame = 0;  // 0: none
        std::int32_t booster = 0;
        long lastLifeFrame = 0;  // 0: none
        bool payRevive = false;
    };
    // Takes a match option of these actions into the plan: false when the name is not one of
    // them; `error` is set when the value is bad.
    static bool takeOption(const std::string& name, const std::string& value, Plan& plan, std::string& error);

    explicit MatchActions(Plan plan) : plan_(plan) {}

    // After each battle frame of the playing level; a failure's reason, or "".
    std::string afterFrame(long frame, fortara::Game& battle, std::int32_t myId);
    // Around an in-match command reaching the battle: a partner's booster is noted with its
    // tank's shield and the field's pickups before and after the battle took it.
    void beforeCommand(const std::string& name, const fortara::SmartfoxLayer::Params& fields, fortara::Game* battle);
    void afterCommand(const std::string& name, const fortara::SmartfoxLayer::Params& fields, fortara::Game* battle);

    // `actions` of the report.
    nlohmann::json report() const;

private:
    enum class Step { Waiting, Picker, Offer, Done };

    std::string boosterStep(long frame);
    std::string lastLifeStep(long frame, fortara::Game& battle, std::int32_t myId);
    void watchPartner(long frame, fortara::Game& battle, std::int32_t myId);

    Plan plan_;
    Step booster_ = Step::Waiting;
    Step lastLife_ = Step::Waiting;
    long boosterSince_ = -1;  // the frame the booster button was tapped
    long pickerSeen_ = -1;    // the first frame the picker stood
    long boosterTapped_ = -1;
    bool shieldAfterBooster_ = false;
    std::size_t listAfterBooster_ = 0;
    long diedAt_ = -1;
    long offerSeen_ = -1;
    long paidAt_ = -1;
    long offerGoneAt_ = -1;
    std::int32_t livesAtEnd_ = -1;
    bool aliveAtEnd_ = false;
    // Each time the partner's tank went down: the frame, and the frame it was alive again (-1
    // while it stays down); the first ones.
    nlohmann::json partnerDowns_ = nlohmann::json::array();
    bool partnerAlive_ = false;
    long notRevivesIn_ = 0;
    nlohmann::json partnerBoosters_ = nlohmann::json::array();
    // What `beforeCommand` saw of the booster's tank and the field.
    bool shieldBefore_ = false;
    std::size_t pickupsBefore_ = 0;
};

}  // namespace host
