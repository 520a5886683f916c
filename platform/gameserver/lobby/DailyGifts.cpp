/*
 * Keeps gift times in two maps and picks one by whether Identity calls the uid a fresh guest's.
 * load fills the lasting map and remembers the path; claim looks up the last time, applies the
 * waiting rule and records a grant. A grant in the lasting map rewrites the whole file through
 * save.
 */
#include "gameserver/lobby/DailyGifts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "gameserver/zone/Identity.h"

namespace gameserver {

namespace {

// The book's one key: a future version can add others beside it.
constexpr const char* kLastGiftKey = "last_gift";

}  // namespace

bool DailyGifts::load(const std::string& path, std::string& reason) {
    path_ = path;
    last_.clear();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return true;  // no file yet: nobody has had a gift
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot read daily-gift file " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json book = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, parse reports bad text as a discarded value, so this test stands where
    // a catch would.
    if (book.is_discarded()) {
        reason = "daily-gift file " + path + " is not valid JSON";
        return false;
    }
    if (!book.is_object()) {
        reason = "daily-gift file " + path + " is not a JSON object";
        return false;
    }
    const auto entries = book.find(kLastGiftKey);
    // An object without the key is an empty book, so a file holding {} loads.
    if (entries == book.end()) {
        return true;
    }
    if (!entries->is_object()) {
        reason = "daily-gift file " + path + ": \"last_gift\" is not an object";
        return false;
    }
    std::size_t index = 0;
    for (auto entry = entries->begin(); entry != entries->end(); ++entry, ++index) {
        if (entry.key().empty() || !entry.value().is_number_integer() || entry.value().get<std::int64_t>() < 0) {
            // By position: the key is a player's uid, which stays out of error text.
            reason = "daily-gift file " + path + ": entry " + std::to_string(index) +
                     " is not a uid with a time in whole seconds";
            // Entries before the bad one are in the map by now; clearing it keeps a refused file
            // from being half loaded.
            last_.clear();
            return false;
        }
        last_[entry.key()] = entry.value().get<std::int64_t>();
    }
    return true;
}

std::int64_t DailyGifts::lastOf(const std::string& uid) const {
    const auto& book = Identity::isFreshGuestUid(uid) ? sessionOnly_ : last_;
    const auto found = book.find(uid);
    return found == book.end() ? 0 : found->second;
}

DailyGifts::Claim DailyGifts::claim(const std::string& uid, std::int64_t now, bool& saved) {
    saved = true;
    const std::int64_t last = lastOf(uid);
    // With a last gift at 1000, a claim at 87399 is 86399 seconds later and refused; one at 87400
    // is granted.
    if (now - last <= kMinSecondsBetweenGifts) {
        return Claim{false, last};
    }
    if (Identity::isFreshGuestUid(uid)) {
        sessionOnly_[uid] = now;
        return Claim{true, now};
    }
    // Memory changes before the file does, so a failed save still stops a second grant in this
    // run.
    last_[uid] = now;
    if (!path_.empty()) {
        std::string reason;
        saved = save(reason);
    }
    return Claim{true, now};
}

bool DailyGifts::save(std::string& reason) const {
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [uid, last] : last_) {
        entries[uid] = last;
    }
    const nlohmann::json book = {{kLastGiftKey, entries}};
    // Written beside the file and renamed over it, so a crash mid-write keeps the old book.
    const std::string temporary = path_ + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << book.dump() << '\n';
        // Pushes the buffered bytes out, so that the test below sees a write that failed late.
        out.flush();
        if (!out) {
            reason = "cannot write " + temporary;
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        reason = "cannot replace " + path_;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace gameserver
