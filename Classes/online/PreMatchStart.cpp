/*
 * Handles what surrounds the start of an online match: judging the settings, backing out of a
 * room, asking before an exit, showing readiness and counting matches. The functions are
 * independent and hold no state; the counts live in the saved preferences. Each countMatch call
 * adds one, so it must run once per started match.
 */
#include "online/PreMatchStart.h"

#include "constants/ConversionMilestones.h"
#include "constants/GameMode.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/InfoDialog.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "online/LobbySupport.h"
#include "online/SmartfoxLayer.h"
#include "qv/stagekit/Dialog.h"
#include "services/MultiAnalytics.h"
#include "services/ServiceLocator.h"
#include "sprites/MultilingualText.h"
#include "sprites/level/Level.h"

namespace fortara {

// Both ends of each range are included. A companion game passes at level 250 and fails at 251; a
// duel at level 250 fails because duels begin at 1001. Another mode is refused whatever its level.
bool PreMatchStart::isPlayable(const GameInfo& settings) {
    if (settings.mode == GameMode::Companion) {
        return settings.level >= kFirstStage && settings.level <= kLastStage;
    }
    return settings.mode == GameMode::PvP && settings.level >= kFirstDuelStage &&
           settings.level <= Level::kLastDuelCompositionStage;
}

void PreMatchStart::leaveForRoot(qv::stagekit::Dialog* room) {
    // Keeps the room alive until the function returns, even if leaving or hiding it drops the last
    // other reference. A null room is accepted and just skips the hiding.
    const engine::RefPtr<qv::stagekit::Dialog> keep(room);
    if (SmartfoxLayer* lobby = SmartfoxLayer::getInstance()) {
        lobby->requestLeaveRoom();
    }
    if (room && room->isActive()) {
        room->hide();
    }
    PopupManager::getInstance().addPopupText("_server_", "server_response_error_key", lobby_support::windowCentre());
    engine::Director::getInstance()->popToRootScene();
}

void PreMatchStart::askToLeave(const std::function<void()>& leave) {
    InfoDialog* question = DialogFactory::createQuestionDialog(
        "info_dialog_exit_match_content_key", true, "button_ok_key",
        [leave](InfoDialog* asked) {
            // The question is hidden before the action runs, so it is already dismissed when
            // `leave` takes the room away. The action is captured by copy because the button is
            // pressed after askToLeave has returned.
            if (asked) {
                asked->hide();
            }
            if (leave) {
                leave();
            }
        },
        "button_cancel_key",
        [](InfoDialog* asked) {
            if (asked) {
                asked->hide();
            }
        });
    // If no question could be made, nothing is shown and `leave` does not run, so the player stays
    // in the room.
    if (question) {
        question->show(qv::stagekit::Dialog::TopLevel);
    }
}

void PreMatchStart::showReadyState(MultilingualText* status, const std::string& key) {
    if (!status) {
        return;
    }
    status->setKey(key);
    status->updateText();
    status->setVisible(true);
    if (key == kReadyKey) {
        status->setTextColor(engine::Color4B(255, 0, 0, 255));
    } else if (key == kPrepareKey) {
        status->setTextColor(engine::Color4B(0, 255, 0, 255));
    }
}

void PreMatchStart::countMatch(GameMode mode) {
    const bool duel = mode == GameMode::PvP;
    // The count includes the match being started: a saved 9 becomes 10, and 10 is both stored and
    // compared with the milestones. It is stored before analytics is looked up, so without
    // analytics the count still moves on and that milestone's event is not kept for later.
    const std::uint64_t count = (duel ? qv::get<saved::DuelMatches>() : qv::get<saved::CoopMatches>()) + 1;
    if (duel) {
        qv::set<saved::DuelMatches>(count);
    } else {
        qv::set<saved::CoopMatches>(count);
    }
    const auto event = duel ? conversionEventFor(ConversionMilestones.pvpMatches, PvpConversionEvent,
                                                 static_cast<std::int32_t>(count))
                            : conversionEventFor(ConversionMilestones.companionMatches, CompanionConversionEvent,
                                                 static_cast<std::int32_t>(count));
    if (event) {
        if (MultiAnalytics* analytics = ServiceLocator::getAnalytics()) {
            analytics->trackConversion(*event);
        }
    }
}

}  // namespace fortara
