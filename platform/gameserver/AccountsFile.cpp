/*
 * Loads social accounts from JSON into a table keyed by token and hands out verifiers that look
 * tokens up in it. load reads the file and parse checks every entry, stopping at the first bad
 * one. The table is replaced only after the last entry has passed, so a failed load leaves the
 * earlier accounts in use.
 */
#include "gameserver/AccountsFile.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "gameserver/zone/Identity.h"

namespace gameserver {

bool AccountsFile::load(const std::string& path, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), reason)) {
        // Puts the path before parse's reason, as in "accounts.json: account 0: empty token".
        reason = path + ": " + reason;
        return false;
    }
    return true;
}

bool AccountsFile::parse(const std::string& text, std::string& reason) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        reason = "not JSON";
        return false;
    }
    if (!root.is_array()) {
        reason = "the accounts are not an array";
        return false;
    }
    // Filled locally so that an early return leaves accounts_ untouched. An empty array is
    // accepted and leaves no accounts.
    std::unordered_map<std::string, SocialAccount> accounts;
    for (std::size_t i = 0; i < root.size(); ++i) {
        const nlohmann::json& entry = root[i];
        const std::string where = "account " + std::to_string(i) + ": ";
        if (!entry.is_object()) {
            reason = where + "not an object";
            return false;
        }
        for (const char* key : {"token", "uid", "name"}) {
            // The contains test must come first: indexing a const JSON object with a key it lacks
            // is undefined. It also makes the get calls below certain to find text.
            if (!entry.contains(key) || !entry[key].is_string()) {
                reason = where + "\"" + key + "\" is missing or not text";
                return false;
            }
        }
        SocialAccount account{entry["uid"].get<std::string>(), entry["name"].get<std::string>()};
        const std::string token = entry["token"].get<std::string>();
        if (token.empty()) {
            reason = where + "empty token";
            return false;
        }
        if (!Identity::isSocialUid(account.uid)) {
            reason = where + "\"uid\" is not decimal digits";
            return false;
        }
        if (!Identity::isValidName(account.name)) {
            reason = where + "\"name\" is empty, too long or holds control characters";
            return false;
        }
        // emplace does not overwrite, so a repeated token is noticed instead of replacing the
        // first account. Only tokens are compared; two entries may share a uid.
        if (!accounts.emplace(token, std::move(account)).second) {
            reason = where + "its token is already taken by an earlier account";
            return false;
        }
    }
    accounts_ = std::move(accounts);
    return true;
}

// The returned function owns its table through the shared pointer, so it may outlive this object,
// and a later load does not change what it answers. Copies of the function share that one table.
TokenVerifier AccountsFile::verifier() const {
    auto accounts = std::make_shared<const std::unordered_map<std::string, SocialAccount>>(accounts_);
    return [accounts](const std::string& token) -> std::optional<SocialAccount> {
        const auto found = accounts->find(token);
        if (found == accounts->end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

}  // namespace gameserver
