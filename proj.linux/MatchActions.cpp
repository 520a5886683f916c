/*
 * Plays up to two planned events in a match, using a booster and losing the last life, and
 * collects what came of them for report(). takeOption() fills the plan; afterFrame() then watches
 * both players and moves two step machines on, which wait for a dialog, let it settle and tap. A
 * non-empty string from afterFrame() means failure. beforeCommand() and afterCommand() belong
 * around the same incoming command, since the second reports the readings stored by the first.
 */
#include "MatchActions.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "MatchRun.h"
#include "SceneProbe.h"
#include "constants/Boosters.h"
#include "constants/Side.h"
#include "dialogs/ChooseItemCompanionDialog.h"
#include "dialogs/ReviveCompanionDialog.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "managers/Preferences.h"
#include "online/InMatchRequests.h"
#include "scenes/GameLayer.h"
#include "sprites/Game.h"
#include "sprites/level/Level.h"
#include "sprites/tanks/Player.h"

namespace host {

namespace {

// Frame 0 is refused because the plan uses 0 for an event that was not asked for. Trailing
// characters and numbers out of range give nothing.
std::optional<long> frameNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > MatchRun::kMaxFrames) return std::nullopt;
    return value;
}

// A touch put down and lifted at the node's centre, as a finger taps.
void tapNode(const engine::Node* node) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (view == nullptr || node == nullptr) return;
    const engine::Vec2 at = centreOf(node);
    view->injectTouchBegan(MatchActions::kTouch, at);
    view->injectTouchEnded(MatchActions::kTouch, at);
}

// Finds a shown dialog by its C++ type, or null. The visitor returns false on a match, which ends
// the search with found still set.
template <typename Dialog>
Dialog* shownDialog() {
    Dialog* found = nullptr;
    forEachShownNode([&](engine::Node* node) {
        found = dynamic_cast<Dialog*>(node);
        return found == nullptr;
    });
    return found;
}

// With mine true this is the player with the id, with mine false the first player with another id.
// Null while there is no level or no such player.
fortara::Player* playerWith(fortara::Game& battle, std::int32_t id, bool mine) {
    fortara::Level* level = battle.getLevel();
    if (level == nullptr) return nullptr;
    for (fortara::Player* player : level->getPlayers()) {
        if (player != nullptr && (player->getId() == id) == mine) return player;
    }
    return nullptr;
}

}  // namespace

// Returns whether the name is one of its options, not whether the value was good: a bad value sets
// error, leaves the plan alone and still returns true.
bool MatchActions::takeOption(const std::string& name, const std::string& value, Plan& plan, std::string& error) {
    const std::size_t colon = value.find(':');
    const std::string at = value.substr(0, colon);
    const std::string what = colon == std::string::npos ? "" : value.substr(colon + 1);
    if (name == "booster") {
        const auto frame = frameNumber(at);
        // The index is one digit below BoosterCount: 600:2 means booster 2 at frame 600, while
        // 600:12 fails on its length.
        const bool index = what.size() == 1 && what[0] >= '0' && what[0] < '0' + static_cast<int>(fortara::BoosterCount);
        if (!frame || !index) {
            error = "booster takes FRAME:INDEX (a frame from 1 to " + std::to_string(MatchRun::kMaxFrames) +
                    ", a booster from 0 to " +
                    std::to_string(fortara::BoosterCount - 1) + ")";
        } else {
            plan.boosterFrame = *frame;
            plan.booster = what[0] - '0';
        }
        return true;
    }
    if (name == "lastlife") {
        const auto frame = frameNumber(at);
        if (!frame || (what != "pay" && what != "wait")) {
            error = "lastlife takes FRAME:pay or FRAME:wait (a frame from 1 to " +
                    std::to_string(MatchRun::kMaxFrames) + ")";
        } else {
            plan.lastLifeFrame = *frame;
            plan.payRevive = what == "pay";
        }
        return true;
    }
    return false;
}

std::string MatchActions::afterFrame(long frame, fortara::Game& battle, std::int32_t myId) {
    watchPartner(frame, battle, myId);
    if (const fortara::Player* me = playerWith(battle, myId, true)) {
        // Overwritten in each frame that has a local player, so the report shows the last values
        // seen even if the player is gone by the end.
        livesAtEnd_ = me->getLives();
        aliveAtEnd_ = me->getStateLive() == fortara::TankState::Alive;
    }
    if (plan_.boosterFrame != 0 && frame >= plan_.boosterFrame) {
        const std::string failure = boosterStep(frame);
        if (!failure.empty()) return failure;
        // Done lasts for the rest of the match, so the frame is compared as well: the shield and
        // the list are read once, right after the tap.
        if (booster_ == Step::Done && boosterTapped_ == frame) {
            const fortara::Player* me = playerWith(battle, myId, true);
            shieldAfterBooster_ = me != nullptr && me->getShield();
            listAfterBooster_ = fortara::Preferences::getInstance().getBoughtBonuses().size();
        }
    }
    if (plan_.lastLifeFrame != 0 && frame >= plan_.lastLifeFrame) return lastLifeStep(frame, battle, myId);
    return "";
}

std::string MatchActions::boosterStep(long frame) {
    if (booster_ == Step::Waiting) {
        const auto index = static_cast<std::size_t>(plan_.booster);
        fortara::Preferences& saved = fortara::Preferences::getInstance();
        // The tap in the picker takes its first entry, so the saved list is cut down to the
        // planned booster before the picker is opened.
        saved.clearBoughtBonuses();
        saved.saveBoughtBonus({std::string(fortara::BonusItemIds[index]), fortara::BonusItemTypes[index], true,
                               plan_.booster});
        const fortara::GameLayer* screen = shownBattleLayer();
        engine::ui::Button* button = screen != nullptr ? screen->getItemButton() : nullptr;
        if (button == nullptr || !button->isVisible()) return "no booster button on show";
        tapNode(button);
        booster_ = Step::Picker;
        boosterSince_ = frame;
        return "";
    }
    if (booster_ != Step::Picker) return "";
    // Counts from the tap on the booster button and also covers a picker that opened but stays
    // empty, for which the next lines keep returning without a failure.
    if (frame - boosterSince_ > kWaitFrames) return "the booster picker did not open or had no booster";
    const fortara::ChooseItemCompanionDialog* picker = shownDialog<fortara::ChooseItemCompanionDialog>();
    const engine::Node* row = picker != nullptr ? picker->getNodeItemLeft() : nullptr;
    if (row == nullptr || row->getChildren().empty()) return "";
    if (pickerSeen_ < 0) pickerSeen_ = frame;
    // The dialog gets kSettleFrames from the first frame its entries were seen before the tap.
    if (frame - pickerSeen_ < kSettleFrames) return "";
    tapNode(row->getChildren().front());
    booster_ = Step::Done;
    boosterTapped_ = frame;
    return "";
}

// Goes from Waiting through Offer to Done: first the fatal hit, then the revive offer is watched
// until it disappears, paid for on the way if the plan says so.
std::string MatchActions::lastLifeStep(long frame, fortara::Game& battle, std::int32_t myId) {
    if (lastLife_ == Step::Waiting) {
        fortara::Player* me = playerWith(battle, myId, true);
        // A shield would spend the hit: the tank takes it once it is alive without one.
        if (me == nullptr || me->getStateLive() != fortara::TankState::Alive || me->getShield()) {
            return frame - plan_.lastLifeFrame > kWaitFrames ? "the local tank was never alive to take its last hit"
                                                              : "";
        }
        // Lives are set to 0 and the damage equals the whole health, so this single hit takes the
        // tank's last life.
        me->setLives(0);
        const int health = me->getHealth();
        // As an enemy bullet's hit: its owner tells the partner, then takes it.
        fortara::InMatchRequests::sendBulletHitPlayer(0, myId, static_cast<std::int32_t>(fortara::Side::Enemy),
                                                      static_cast<float>(health), false);
        me->bulletImpact(false, health, me, nullptr);
        diedAt_ = frame;
        lastLife_ = Step::Offer;
        return "";
    }
    if (lastLife_ != Step::Offer) return "";
    const fortara::ReviveCompanionDialog* offer = shownDialog<fortara::ReviveCompanionDialog>();
    if (offer == nullptr) {
        // No offer on show means two things: one that was seen before has gone, which completes
        // the step, or it has not come yet and may take up to kWaitFrames after the death.
        if (offerSeen_ >= 0) {
            offerGoneAt_ = frame;
            lastLife_ = Step::Done;
        } else if (frame - diedAt_ > kWaitFrames) {
            return "no revive offer came";
        }
        return "";
    }
    if (offerSeen_ < 0) offerSeen_ = frame;
    // paidAt_ stays negative until the coin button is tapped, so payment is tried once. Without
    // payRevive the offer is left to go by itself.
    if (plan_.payRevive && paidAt_ < 0 && frame - offerSeen_ >= kSettleFrames) {
        if (offer->getCoinButton() == nullptr) return "the revive offer has no coin button";
        tapNode(offer->getCoinButton());
        paidAt_ = frame;
    }
    if (frame - offerSeen_ > kWaitFrames) return "the revive offer did not go";
    return "";
}

void MatchActions::watchPartner(long frame, fortara::Game& battle, std::int32_t myId) {
    const fortara::Player* partner = playerWith(battle, myId, false);
    const bool alive = partner != nullptr && partner->getStateLive() == fortara::TankState::Alive;
    // Each loss of the partner opens a pair with -1 as its end: down at 500 gives {500, -1}, and
    // back at 640 makes it {500, 640}. A partner missing from the level counts as not alive.
    if (partnerAlive_ && !alive && partnerDowns_.size() < kReported) partnerDowns_.push_back({frame, -1});
    if (!partnerAlive_ && alive && !partnerDowns_.empty() && partnerDowns_.back()[1] == -1) {
        partnerDowns_.back()[1] = frame;
    }
    partnerAlive_ = alive;
}

namespace {

// The booster's sender, when the command is a well-formed booster and the report has room.
std::optional<std::int32_t> boosterSender(const std::string& name, const fortara::SmartfoxLayer::Params& fields) {
    if (name != fortara::InMatchRequests::kApplyBonus || !fields) return std::nullopt;
    // The field types are checked before any value is read, so a command of another shape is
    // passed over instead of misread.
    if (fields->GetType("k_u_b_t") != Sfs2X::SFSDataType::Int || fields->GetType("k_bgs") != Sfs2X::SFSDataType::Bool ||
        fields->GetType("key_user_id") != Sfs2X::SFSDataType::Int) {
        return std::nullopt;
    }
    return fields->GetInt("key_user_id");
}

std::size_t pickupsOn(fortara::Game* battle) {
    fortara::Level* level = battle != nullptr ? battle->getLevel() : nullptr;
    return level != nullptr ? level->getBonuses().size() : 0;
}

bool shielded(fortara::Game* battle, std::int32_t id) {
    const fortara::Player* tank = battle != nullptr ? playerWith(*battle, id, true) : nullptr;
    return tank != nullptr && tank->getShield();
}

}  // namespace

void MatchActions::beforeCommand(const std::string& name, const fortara::SmartfoxLayer::Params& fields,
                                 fortara::Game* battle) {
    const auto sender = boosterSender(name, fields);
    if (!sender) return;
    // Taken before the game handles the command, because afterwards the old shield and the number
    // of pickups could no longer be told.
    shieldBefore_ = shielded(battle, *sender);
    pickupsBefore_ = pickupsOn(battle);
}

void MatchActions::afterCommand(const std::string& name, const fortara::SmartfoxLayer::Params& fields,
                                fortara::Game* battle) {
    // Counted ahead of the booster test, which would return for this command.
    if (name == fortara::InMatchRequests::kNotRevive) ++notRevivesIn_;
    const auto sender = boosterSender(name, fields);
    // The list stops growing at kReported entries, which bounds the report however many boosters
    // the partner uses.
    if (!sender || partnerBoosters_.size() >= kReported) return;
    partnerBoosters_.push_back({{"type", fields->GetInt("k_u_b_t")},
                                {"onField", fields->GetBool("k_bgs")},
                                {"userId", *sender},
                                {"shieldBefore", shieldBefore_},
                                {"shield", shielded(battle, *sender)},
                                {"pickupsBefore", pickupsBefore_},
                                {"pickupsAfter", pickupsOn(battle)}});
}

nlohmann::json MatchActions::report() const {
    // Frame fields whose event did not happen keep their initial values, so a reader can tell how
    // far each planned event got.
    return {{"boosterTappedFrame", boosterTapped_},
            {"shieldAfterBooster", shieldAfterBooster_},
            {"boostersListedAfter", listAfterBooster_},
            {"diedFrame", diedAt_},
            {"offerSeenFrame", offerSeen_},
            {"paidFrame", paidAt_},
            {"offerGoneFrame", offerGoneAt_},
            {"lives", livesAtEnd_},
            {"alive", aliveAtEnd_},
            {"partnerDowns", partnerDowns_},
            {"notRevivesIn", notRevivesIn_},
            {"partnerBoosters", partnerBoosters_}};
}

}  // namespace host
