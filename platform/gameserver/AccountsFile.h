// The program's token verifier: social accounts from a JSON file, shared with the Java part's
// social-network stand-in. The file holds one array of objects, each with the text members
// "token", "uid" (decimal digits) and "name":
//
//   [ {"token": "tok-alice", "uid": "1001", "name": "Alice"} ]
//
// A file that cannot be read, or any entry that breaks these rules (a duplicate token too),
// refuses the whole file with a reason that names the entry by its index, never its token.
#pragma once

#include <string>
#include <unordered_map>

#include "gameserver/TokenVerifier.h"

namespace gameserver {

class AccountsFile {
public:
    // False with the reason when the file cannot be used.
    bool load(const std::string& path, std::string& reason);
    bool parse(const std::string& text, std::string& reason);

    std::size_t size() const { return accounts_.size(); }
    // A verifier over a copy of the accounts loaded so far.
    TokenVerifier verifier() const;

private:
    std::unordered_map<std::string, SocialAccount> accounts_;  // by token
};

}  // namespace gameserver
