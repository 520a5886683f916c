/*
 * Carries out a few text commands that change game state directly, each answered with a JSON
 * object whose "ok" says whether it worked and whose "error" gives the reason if not. A command
 * name picks one handler, which checks its arguments before it touches anything, so a refused
 * command leaves the game as it was. The handlers keep no state of their own: they act on the
 * game's shared singletons and saved preferences, so their effects outlast the call.
 */
#include "TestCommands.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "constants/GameMode.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "online/ServerConnector.h"
#include "online/SmartfoxLayer.h"

namespace host {

namespace {

nlohmann::json failure(const std::string& error) { return {{"ok", false}, {"error", error}}; }

nlohmann::json success() { return {{"ok", true}}; }

// Takes exactly one argument, within low and high inclusive. With 1 to 250, "250" passes, while
// "251", "12x" and an empty string give nullopt.
std::optional<long> wholeNumber(const std::vector<std::string>& args, long low, long high) {
    if (args.size() != 1 || args[0].empty()) return std::nullopt;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(args[0].c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

nlohmann::json coins(const std::vector<std::string>& args) {
    const auto wanted = wholeNumber(args, 0, TestCommands::kMaxCoins);
    if (!wanted) return failure("usage: coins N (0 to " + std::to_string(TestCommands::kMaxCoins) + ")");
    fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
    const std::string coin(fortara::GStoreAssets::CoinCurrencyItemId);
    const long now = wallet.getItemBalance(coin);
    // The wallet is changed by a difference: from 300 to a wanted 1000 it gives 700, from 1000 to
    // 300 it takes 700, and an equal balance is left alone.
    if (*wanted > now) {
        wallet.giveItemBalance(coin, static_cast<std::int32_t>(*wanted - now));
    } else if (*wanted < now) {
        wallet.takeItemBalance(coin, static_cast<std::int32_t>(now - *wanted));
    }
    // The balance is read back from the wallet, so the reply shows what it holds and not what was
    // asked for.
    nlohmann::json reply = success();
    reply["coins"] = wallet.getItemBalance(coin);
    return reply;
}

// As the menu's multiplayer entry sets it before the invite-friend dialog: the mode, and this
// player as the host.
nlohmann::json mode(const std::vector<std::string>& args) {
    const auto value = wholeNumber(args, static_cast<long>(fortara::GameMode::None),
                                   static_cast<long>(fortara::GameMode::PvP));
    if (!value) return failure("usage: mode M (0 to 4)");
    fortara::DataManager& store = fortara::DataManager::getInstance();
    store.getGameInfo()->mode = static_cast<fortara::GameMode>(*value);
    store.master = true;
    return success();
}

nlohmann::json invite(const std::vector<std::string>& args) {
    if (!args.empty()) return failure("usage: invite");
    fortara::SmartfoxLayer* lobby = fortara::SmartfoxLayer::getInstance();
    if (lobby == nullptr) return failure("no lobby");
    lobby->showInviteFriendDialog();
    return success();
}

// The first N stages open, as for a player who has won the ones before.
nlohmann::json stages(const std::vector<std::string>& args) {
    const auto last = wholeNumber(args, 1, TestCommands::kLastStage);
    if (!last) return failure("usage: stages N (1 to " + std::to_string(TestCommands::kLastStage) + ")");
    // Only opens stages: "stages 3" after "stages 10" leaves 4 to 10 open.
    for (long stage = 1; stage <= *last; ++stage) {
        qv::set<fortara::saved::StageOpen>(true, static_cast<std::uint64_t>(stage));
    }
    return success();
}

// Closes the connection as a lost network would; the connector hears of it on its next pump.
nlohmann::json drop(const std::vector<std::string>& args) {
    if (!args.empty()) return failure("usage: drop");
    const ServerConnector* connector = ServerConnector::GetInstance();
    const auto client = connector ? connector->getSmartFox() : nullptr;
    // A non-null client implies a non-null connector, so testing the client first keeps the
    // dereference valid.
    if (!client || !connector->connected) return failure("not connected to the game server");
    client->Disconnect();
    return success();
}

}  // namespace

// The names here must match those run() dispatches on; one added only here would be answered as
// unknown.
bool TestCommands::isTestCommand(const std::string& command) {
    return command == "coins" || command == "mode" || command == "invite" || command == "drop" ||
           command == "stages";
}

nlohmann::json TestCommands::run(const std::string& command, const std::vector<std::string>& args) {
    if (command == "coins") return coins(args);
    if (command == "mode") return mode(args);
    if (command == "invite") return invite(args);
    if (command == "drop") return drop(args);
    if (command == "stages") return stages(args);
    return failure("unknown command: " + command);
}

}  // namespace host
