// The online player record: its wire form, and what it does with a partner's object that is
// not one.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "online/UserInfo.h"
#include "sfs2x/data/SFSObject.h"

namespace fortara_test {
namespace {

using fortara::UserInfo;
using ObjectPtr = boost::shared_ptr<Sfs2X::ISFSObject>;

// Each case sends one record through the wire form, then reads the received object back by two
// routes: fromSFSObject makes a new record, update overwrites one that already holds other values.
// Both must give the same two strings.
TEST(UserInfoTest, WireFormKeepsBothTextsByteForByteWithIdFirst) {
    struct Case {
        const char* what;
        std::string name;
        std::string id;
    };
    // The multibyte id is 2^53 + 1, which a double cannot hold: passing through one would turn
    // 9007199254740993 into 9007199254740992. The id " 42 " keeps its spaces, so trimming or
    // parsing it as a number would fail too.
    const Case cases[] = {
        {"empty texts", "", ""},
        {"plain", "Ann", "1234567890"},
        {"multibyte", "Tr\xe1\xba\xa7n \xc3\x81nh \xe5\x90\x8d\xe5\x89\x8d \xf0\x9f\x9a\x80",
         "9007199254740993"},
        {"spaces and quotes", "  \"O'Neil\"  ", " 42 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectPtr received = throughTheWire(UserInfo(c.name, c.id).toSFSObject());
        ASSERT_TRUE(received);
        // Comparing vectors checks order and count as well, so a swapped pair or an additional key
        // fails here.
        EXPECT_EQ(received->GetKeys(), (std::vector<std::string>{"key_user_id", "key_user_name"}));
        EXPECT_EQ(received->GetType("key_user_id"), Sfs2X::SFSDataType::UtfString);
        EXPECT_EQ(received->GetType("key_user_name"), Sfs2X::SFSDataType::UtfString);

        const std::shared_ptr<UserInfo> made = UserInfo::fromSFSObject(received);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name, c.name);
        EXPECT_EQ(made->id, c.id);

        // The starting texts differ from those of every case, so an update that did nothing could
        // not pass.
        UserInfo updated("old", "1");
        updated.update(received);
        EXPECT_EQ(updated.name, c.name);
        EXPECT_EQ(updated.id, c.id);
    }
}

TEST(UserInfoTest, ObjectsThatAreNoRecordAreRefusedWholeWithOneWarningNamingTheKey) {
    struct Case {
        const char* what;
        std::function<void(Sfs2X::ISFSObject&)> build;
        const char* key;  // the key the warning names; null: no warning
    };
    // With "other keys only" both keys are absent, yet the single warning must name key_user_id:
    // the id is reported before the name. An object with no keys at all is refused too, but
    // silently.
    const Case cases[] = {
        {"id missing", [](Sfs2X::ISFSObject& o) { o.PutUtfString("key_user_name", "Eve"); }, "key_user_id"},
        {"name missing", [](Sfs2X::ISFSObject& o) { o.PutUtfString("key_user_id", "66"); }, "key_user_name"},
        {"id an Int",
         [](Sfs2X::ISFSObject& o) {
             // The value would read well as text; it is refused for its type, with no conversion
             // from Int to string.
             o.PutInt("key_user_id", 66);
             o.PutUtfString("key_user_name", "Eve");
         },
         "key_user_id"},
        {"name a Null",
         [](Sfs2X::ISFSObject& o) {
             o.PutUtfString("key_user_id", "66");
             o.PutNull("key_user_name");
         },
         "key_user_name"},
        {"name an object",
         [](Sfs2X::ISFSObject& o) {
             o.PutUtfString("key_user_id", "66");
             o.PutSFSObject("key_user_name", Sfs2X::SFSObject::NewInstance());
         },
         "key_user_name"},
        {"other keys only", [](Sfs2X::ISFSObject& o) { o.PutUtfString("name", "Eve"); }, "key_user_id"},
        {"empty object", [](Sfs2X::ISFSObject&) {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectPtr object = Sfs2X::SFSObject::NewInstance();
        c.build(*object);

        // Declared outside the lambda because warningsOf hands back the warnings, so the result of
        // the call has to leave by reference.
        std::shared_ptr<UserInfo> made;
        const auto madeWarnings = warningsOf([&] { made = UserInfo::fromSFSObject(object); });
        EXPECT_FALSE(made);

        // Where only the name is bad, the object still carries the valid id "66". The id must stay
        // "42", so update has to accept both keys before it writes either.
        UserInfo kept("Bob", "42");
        const auto updateWarnings = warningsOf([&] { kept.update(object); });
        EXPECT_EQ(kept.name, "Bob");
        EXPECT_EQ(kept.id, "42");

        for (const auto* warnings : {&madeWarnings, &updateWarnings}) {
            if (c.key == nullptr) {
                EXPECT_TRUE(warnings->empty());
                continue;
            }
            // An ASSERT, since front() on an empty list is undefined behaviour in the lines below.
            ASSERT_EQ(warnings->size(), 1u);
            // The quotes are part of the search, so the key must stand in the warning as a
            // complete quoted name.
            EXPECT_NE(warnings->front().text.find(std::string("\"") + c.key + "\""), std::string::npos)
                << warnings->front().text;
            EXPECT_EQ(warnings->front().text.find("Eve"), std::string::npos) << "a peer's text stays out";
        }
    }
}

TEST(UserInfoTest, NullPointersChangeNothing) {
    UserInfo kept("Bob", "42");
    const auto warnings = warningsOf([&] {
        EXPECT_FALSE(UserInfo::fromSFSObject(ObjectPtr()));
        kept.update(ObjectPtr());
        kept.clone(std::shared_ptr<UserInfo>());
    });
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(kept.name, "Bob");
    EXPECT_EQ(kept.id, "42");

    // A real record does overwrite both texts, which shows that the null clone above left them
    // alone because of the null and not because clone has no effect.
    kept.clone(std::make_shared<UserInfo>("Cid", "7"));
    EXPECT_EQ(kept.name, "Cid");
    EXPECT_EQ(kept.id, "7");
}

TEST(UserInfoTest, AvatarAddressOnlyForASocialUserId) {
    EXPECT_NE(UserInfo("Ann", "1234").getAvatarUrl().find("/1234/picture?type=square"), std::string::npos);
    // Put into the address unchanged, these ids would drop the user, climb the path, start a query
    // of their own or add a space. Each must give an empty address.
    for (const char* id : {"", "12/../34", "1234?type=large", "12 34"}) {
        SCOPED_TRACE(id);
        // Starts as a text the call should not return, so the empty result has to come from
        // getAvatarUrl. The warnings themselves are discarded: this test makes no claim about
        // them.
        std::string address = "unset";
        warningsOf([&] { address = UserInfo("Mallory", id).getAvatarUrl(); });
        EXPECT_EQ(address, "");
    }
}

}  // namespace
}  // namespace fortara_test
