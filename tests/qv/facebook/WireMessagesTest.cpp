// The exact bytes the plug-in sends to the Java part, and a message it refuses to write.
#include <android/log.h>
#include <android/log/LogCapture.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/qv/FakePlatformBridge.h"
#include "qv/core/PluginManager.h"
#include "qv/facebook/IBridge.h"

namespace {

using qv::facebook::GraphRequest;
using qv::facebook::IBridge;
using qv::facebook::RequestContent;

// One row of the table: a call made on a new plug-in and the single message it must produce. The
// row's tag is the name the message is sent under and has nothing to do with the "tag" number
// inside the JSON, which identifies the delegate.
struct WireCase {
    const char* name;
    int delegatesBefore;  // delegates made first, so the sent one has this tag
    const char* tag;
    std::function<void(IBridge&)> send;
    const char* bytes;
};

// The delegate is made here, after the row's delegatesBefore ones, so its number equals that
// count: 0 when none came first.
void request(IBridge& plugin, const RequestContent& content) {
    plugin.sendRequest(content, plugin.createRequestDelegate());
}

void graph(IBridge& plugin, const GraphRequest& request) {
    plugin.graphRequest(request, plugin.createGraphDelegate());
}

// The object members are expected in alphabetical order, whatever the order of the setters, while
// arrays keep the caller's order. The comparison is byte for byte, so a serializer that reorders
// members or adds a space breaks each row that has members.
const std::vector<WireCase>& wireCases() {
    static const std::vector<WireCase> cases = {
        {"game request as the game sends it", 2, "Facebook_sendRequest",
         [](IBridge& p) {
             // Two log-in delegates made beforehand use up 0 and 1, so this request delegate is
             // number 2. The count is therefore shared between the kinds of delegate, not kept per
             // kind.
             request(p, RequestContent()
                            .setTitle("Invite friends")
                            .setMessage("Send request to friends")
                            .setRecipients({"1001", "1002"}));
         },
         R"({"actionType":0,"filter":0,"message":"Send request to friends","recipients":["1001","1002"],)"
         R"("tag":2,"title":"Invite friends"})"},
        {"empty message still present, no recipients no member", 0, "Facebook_sendRequest",
         [](IBridge& p) { request(p, RequestContent()); },
         R"({"actionType":0,"filter":0,"message":"","tag":0})"},
        {"every field of a game request", 0, "Facebook_sendRequest",
         [](IBridge& p) {
             // Pins the numbers behind the enumerators too: AskFor and AppNonUsers are each
             // written as 2. Renumbering either one changes what the Java part receives.
             request(p, RequestContent()
                            .setActionType(RequestContent::ActionType::AskFor)
                            .setFilter(RequestContent::Filter::AppNonUsers)
                            .setRecipients({"7"})
                            .setObjectId("o")
                            .setTitle("t")
                            .setMessage("m")
                            .setData("d"));
         },
         R"({"actionType":2,"data":"d","filter":2,"message":"m","objectId":"o","recipients":["7"],"tag":0,)"
         R"("title":"t"})"},
        {"non-ASCII passes as UTF-8", 0, "Facebook_sendRequest",
         [](IBridge& p) {
             // The literal is split after \xA9 because a hex escape takes in as many hex digits as
             // follow, and the "f" of "fi" is one. The expected string is split for the same
             // reason.
             request(p, RequestContent().setMessage("D\xC3\xA9"
                                                    "fi \xF0\x9F\x8E\xAF \"go\""));
         },
         "{\"actionType\":0,\"filter\":0,\"message\":\"D\xC3\xA9"
         "fi \xF0\x9F\x8E\xAF \\\"go\\\"\",\"tag\":0}"},
        {"graph request with one parameter", 0, "Facebook_graphRequest",
         [](IBridge& p) { graph(p, GraphRequest().setPath("me").setParameter("fields", "id,name")); },
         R"({"parameters":{"fields":"id,name"},"path":"me","tag":0})"},
        {"graph request without parameters", 0, "Facebook_graphRequest",
         [](IBridge& p) { graph(p, GraphRequest().setPath("me")); },
         R"({"parameters":{},"path":"me","tag":0})"},
        {"graph parameter set twice keeps the second", 0, "Facebook_graphRequest",
         [](IBridge& p) {
             // Setting the path between the two calls shows that the second value replaces the
             // first by key, not by being adjacent: one "fields" member remains, holding "name".
             graph(p,
                   GraphRequest().setParameter("fields", "id").setPath("me").setParameter("fields", "name"));
         },
         R"({"parameters":{"fields":"name"},"path":"me","tag":0})"},
        {"log-in permissions in the caller's order", 0, "Facebook_logIn",
         [](IBridge& p) {
             // The list is deliberately not alphabetical, so sorting the permissions would show up
             // here.
             p.logIn({"user_friends", "email", "public_profile"}, p.createLoginDelegate());
         },
         R"({"permissions":["user_friends","email","public_profile"],"tag":0})"},
        {"share link", 1, "Facebook_shareLinkContent",
         [](IBridge& p) { p.shareLinkContent("https://example.org/a", p.createShareDelegate()); },
         R"({"tag":1,"url":"https://example.org/a"})"},
        {"share photo", 0, "Facebook_sharePhotoContent",
         [](IBridge& p) { p.sharePhotoContent("file:///p.png", p.createShareDelegate()); },
         R"({"tag":0,"url":"file:///p.png"})"},
        {"share video", 0, "Facebook_shareVideoContent",
         [](IBridge& p) { p.shareVideoContent("file:///v.mp4", p.createShareDelegate()); },
         R"({"tag":0,"url":"file:///v.mp4"})"},
    };
    return cases;
}

TEST(FacebookWireMessagesTest, EachOperationSendsItsExactBytes) {
    for (const WireCase& c : wireCases()) {
        SCOPED_TRACE(c.name);
        qv_test::FakePlatformBridge fake;
        // A new plug-in for each row restarts the delegate numbers at 0; with a shared one, the
        // expected tags would depend on the rows before.
        auto plugin = qv::core::PluginManager::createPlugin<IBridge>();
        for (int i = 0; i < c.delegatesBefore; ++i) {
            // The returned delegates are dropped, since what matters is the number each one uses
            // up.
            plugin->createLoginDelegate();
        }
        c.send(*plugin);
        // Comparing the whole list also checks the count: a message sent twice fails just as a
        // missing one does.
        EXPECT_EQ(fake.sent(c.tag), std::vector<std::string>{c.bytes});
    }
}

TEST(FacebookWireMessagesTest, SessionCallsSendEmptyMessages) {
    qv_test::FakePlatformBridge fake;
    auto plugin = qv::core::PluginManager::createPlugin<IBridge>();
    plugin->isLoggedIn();
    plugin->getAccessToken();
    plugin->logOut();
    for (const char* tag : {"Facebook_registerNotifications", "Facebook_isLoggedIn",
                            "Facebook_getAccessToken", "Facebook_logOut"}) {
        // A list holding one empty string means one message without text, whereas an empty list
        // would mean that nothing was sent. Facebook_registerNotifications is expected as well,
        // although the test makes no call of that name.
        EXPECT_EQ(fake.sent(tag), std::vector<std::string>{""}) << tag;
    }
}

TEST(FacebookWireMessagesTest, TextThatIsNotUtf8IsRefusedAndNothingWaits) {
    // In UTF-8 the byte E9 opens a three-byte sequence, and here the string ends right after it.
    const std::string broken = "caf\xE9";  // Latin-1, not UTF-8
    qv_test::FakePlatformBridge fake;
    auto plugin = qv::core::PluginManager::createPlugin<IBridge>();
    android::ScopedLogCapture log(false);

    // The test keeps just a weak pointer, so the delegate lives on only while the plug-in holds
    // it. The pointer from lock() is a temporary that ends with the sending statement and cannot
    // keep the delegate alive until the check.
    std::weak_ptr<qv::facebook::IRequestDelegate> request = plugin->createRequestDelegate();
    plugin->sendRequest(RequestContent().setTitle(broken), request.lock());
    std::weak_ptr<qv::facebook::ILoginDelegate> login = plugin->createLoginDelegate();
    plugin->logIn({broken}, login.lock());
    plugin->shareLinkContent(broken, plugin->createShareDelegate());
    // Here the broken text is the parameter's name, not its value, so keys have to be checked as
    // well.
    plugin->graphRequest(GraphRequest().setPath("me").setParameter(broken, "x"),
                         plugin->createGraphDelegate());

    for (const char* tag :
         {"Facebook_sendRequest", "Facebook_logIn", "Facebook_shareLinkContent", "Facebook_graphRequest"}) {
        EXPECT_TRUE(fake.sent(tag).empty()) << tag;
    }
    // Not held for an answer that cannot come.
    EXPECT_TRUE(request.expired());
    EXPECT_TRUE(login.expired());
    // One error for each of the four refused sends: request, log-in, share and graph. The
    // toString() below would be a further refusal, so it has to stay after this count.
    EXPECT_EQ(log.entries(ANDROID_LOG_ERROR).size(), 4u);
    EXPECT_EQ(RequestContent().setData(broken).toString(), "");
}

}  // namespace
