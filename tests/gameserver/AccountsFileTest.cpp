/*
 * Checks that an accounts file is either loaded, giving a verifier that turns a token into its uid
 * and name, or refused with a reason and no accounts kept. Each parse goes into a fresh
 * AccountsFile, so no case sees another's accounts.
 */
#include <gtest/gtest.h>

#include "gameserver/AccountsFile.h"

namespace gameserver {
namespace {

TEST(AccountsFile, AGoodFileVerifiesItsTokensAndNoOthers) {
    AccountsFile file;
    std::string reason;
    ASSERT_TRUE(file.parse(R"([{"token": "t1", "uid": "1001", "name": "Alice"},
                               {"token": "t2", "uid": "1002", "name": "Bob Ñ"}])",
                           reason))
        << reason;
    const TokenVerifier verify = file.verifier();
    ASSERT_TRUE(verify("t2").has_value());
    EXPECT_EQ(verify("t2")->uid, "1002");
    EXPECT_EQ(verify("t2")->name, "Bob Ñ");
    EXPECT_FALSE(verify("").has_value());
    // Tokens match by exact case, so "T1" does not find "t1".
    EXPECT_FALSE(verify("T1").has_value());
}

TEST(AccountsFile, ABadFileIsRefusedWholeWithoutNamingAToken) {
    // Each reason is a fragment looked up in the full text. Accounts are counted from 0, so the
    // second entry of the last case is "account 1".
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[{", "not JSON"},
        {R"({"token": "secret-1"})", "not an array"},
        {R"([{"token": "secret-1", "name": "A"}])", "\"uid\" is missing"},
        {R"([{"token": "secret-1", "uid": 1001, "name": "A"}])", "\"uid\" is missing or not text"},
        {R"([{"token": "secret-1", "uid": "guest-1", "name": "A"}])", "not decimal digits"},
        {R"([{"token": "secret-1", "uid": "1", "name": "A\nB"}])", "\"name\""},
        {R"([{"token": "", "uid": "1", "name": "A"}])", "empty token"},
        {R"([{"token": "secret-1", "uid": "1", "name": "A"}, {"token": "secret-1", "uid": "2", "name": "B"}])",
         "account 1: its token is already taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AccountsFile file;
        std::string reason;
        EXPECT_FALSE(file.parse(c.text, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.find("secret"), std::string::npos) << reason;
        // In the duplicate case the first account is good by itself, yet it must not stay behind.
        EXPECT_EQ(file.size(), 0u);
    }
}

}  // namespace
}  // namespace gameserver
