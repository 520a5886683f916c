// The HTTP client: transfers on their own threads, responses on the engine thread, refused
// schemes, the body limit and the time-out.
#include <fortara/BuildSettings.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "fixtures/engine/EngineFixture.h"
#include "fixtures/network/LoopbackHttpServer.h"

namespace engine::testing {
namespace {

using network::HttpClient;
using network::HttpRequest;
using network::HttpResponse;
using namespace std::chrono_literals;

// What a callback saw, copied out of the response.
struct Seen {
    bool called = false;
    bool succeeded = false;
    // Starts at -1 because a transfer without an HTTP answer reports 0. A record still holding -1
    // was never filled.
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
    std::uint64_t frame = 0;
};

// Gives each test its own loopback server and a send and wait pair around the one shared client.
// send() only starts a transfer. The callback runs when frames are stepped, which is what
// waitFor() does, so a test that never steps a frame never sees its answer.
class HttpClientTest : public EngineTest {
public:
    void TearDown() override {
        // No transfer of this test may answer into the next one.
        server_.reset();
        // The wait steps no frames, because the count of active transfers falls without them. It
        // is bounded at 10 s, so a transfer that hangs slows the run but cannot block it.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (client()->getActiveTransferCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        // The client outlives the fixture, so limits changed by one test would carry over to the
        // next. BodiesPastTheLimitFail, for one, expects the build's own limit when it starts.
        client()->setMaxBodyBytes(static_cast<std::size_t>(fortara::settings::FORTARA_HTTP_MAX_BODY_BYTES));
        client()->setTimeout(std::chrono::seconds(fortara::settings::FORTARA_HTTP_TIMEOUT_SECONDS));
        EngineTest::TearDown();
    }

    static HttpClient* client() { return HttpClient::getInstance(); }

    // Sends a GET whose callback fills `seen`.
    void send(const std::string& url, Seen& seen, const std::string& tag = "") {
        auto* request = HttpRequest::create();
        request->setUrl(url);
        request->setTag(tag);
        // The callback keeps a reference to `seen` and to the fixture, so the caller's Seen has to
        // stay in scope until the callback has run. That is why the tests declare it before send()
        // and wait for it in the same scope.
        request->setResponseCallback([this, &seen](HttpClient*, HttpResponse* response) {
            seen.called = true;
            seen.succeeded = response->isSucceeded();
            seen.code = response->getResponseCode();
            seen.body.assign(response->getResponseData().begin(), response->getResponseData().end());
            seen.error = response->getErrorText();
            seen.tag = response->getHttpRequest()->getTag();
            seen.thread = std::this_thread::get_id();
            // The frame number is read inside the callback, so it names the frame that delivered
            // the response and not the one in which the transfer ended.
            seen.frame = director_->getTotalFrames();
        });
        client()->sendImmediate(request);
    }

    // Steps frames until the callback ran (10 s at most).
    bool waitFor(const Seen& seen) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Stepping a frame delivers finished responses, and the short sleep leaves the transfer
        // threads time to get on. On a time-out the result is false, so callers assert on it
        // before they read any other field.
        while (!seen.called && std::chrono::steady_clock::now() < deadline) {
            frames(1);
            std::this_thread::sleep_for(1ms);
        }
        return seen.called;
    }

    std::unique_ptr<LoopbackHttpServer> server_ = std::make_unique<LoopbackHttpServer>();
};

TEST_F(HttpClientTest, ResponseArrivesOnTheEngineThreadInALaterFrame) {
    server_->route("/hello", {200, "hello, tank"});
    Seen seen;
    send(server_->url("/hello"), seen, "greeting");

    // The transfer ends on its own thread; nothing reaches the caller until a frame runs.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Both sides have to be done: the server has finished its reply and the client counts no
    // active transfer. Otherwise the check below could pass just because the transfer was still
    // under way.
    while ((server_->finishedCount() < 1 || client()->getActiveTransferCount() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(seen.called);

    // The response is due in the very next frame. If the count is 7 here, the callback has to see
    // 8, since the running frame is already counted when callbacks are called.
    const std::uint64_t before = director_->getTotalFrames();
    frames(1);
    ASSERT_TRUE(seen.called);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(seen.frame, before + 1);
    EXPECT_TRUE(seen.succeeded);
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.body, "hello, tank");
    EXPECT_EQ(seen.tag, "greeting");
    EXPECT_EQ(server_->requestedPaths(), std::vector<std::string>{"/hello"});
}

TEST_F(HttpClientTest, EachTransferRunsOnItsOwnThread) {
    // A held reply is kept back by the server until openGate() is called, so this transfer stays
    // open for as long as the test needs it.
    server_->route("/held", LoopbackHttpServer::Reply(200, "late").held());
    server_->route("/quick", {200, "early"});
    Seen held, quick;
    // The held request goes first on purpose. With one thread for all transfers the quick one
    // would queue behind it, and waitFor(quick) would give up after 10 s.
    send(server_->url("/held"), held);
    send(server_->url("/quick"), quick);

    ASSERT_TRUE(waitFor(quick));
    EXPECT_EQ(quick.body, "early");
    EXPECT_FALSE(held.called);  // still waiting for its server, and not in the way

    server_->openGate();
    ASSERT_TRUE(waitFor(held));
    EXPECT_EQ(held.body, "late");
}

TEST_F(HttpClientTest, AnswersAndFailuresAsTheyCome) {
    // A server is started just to be given a port and is then destroyed. The number stays known
    // while nothing listens on it any more.
    int closedPort = 0;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    server_->route("/moved", LoopbackHttpServer::Reply(302).header("Location: /target"));
    server_->route("/target", {200, "arrived"});
    server_->route("/to-file", LoopbackHttpServer::Reply(302).header("Location: file:///etc/hostname"));
    // libcurl would follow this one by itself.
    server_->route("/to-ftp", LoopbackHttpServer::Reply(302).header(
                                  "Location: ftp://127.0.0.1:" + std::to_string(closedPort) + "/"));

    struct Case {
        const char* path;
        bool succeeded;
        long code;
        const char* body;
        const char* error;  // a part of the error text
    };
    // A refused redirect keeps the 302 of the answer that asked for it, though the transfer fails.
    // The protocol name in the error matters for /to-ftp: its port is closed, so following the
    // redirect would fail as well, but with a connection error.
    const Case cases[] = {
        {"/nowhere", true, 404, "not found", ""},  // an HTTP answer is a success, whatever its status
        {"/moved", true, 200, "arrived", ""},      // redirects are followed
        {"/to-file", false, 302, "", "Protocol \"file\""},  // but never out of http and https
        {"/to-ftp", false, 302, "", "Protocol \"ftp\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Seen seen;
        send(server_->url(c.path), seen);
        ASSERT_TRUE(waitFor(seen));
        EXPECT_EQ(seen.succeeded, c.succeeded);
        EXPECT_EQ(seen.code, c.code);
        EXPECT_EQ(seen.body, c.body);
        // The error text is empty exactly when the transfer succeeded. The next check adds nothing
        // for successful rows, because searching for an empty string always finds it at position
        // 0.
        EXPECT_EQ(seen.error.empty(), c.succeeded) << seen.error;
        EXPECT_NE(seen.error.find(c.error), std::string::npos) << seen.error;
    }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreFetched) {
    // The list includes an address without a scheme, an empty one, and "httpx", which begins with
    // "http" and would pass a bare prefix test.
    const char* refused[] = {
        "file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/png", "",
        "httpx://127.0.0.1/"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        Seen seen;
        send(url, seen);
        EXPECT_FALSE(seen.called);  // even a refusal comes through the queue
        ASSERT_TRUE(waitFor(seen));
        EXPECT_FALSE(seen.succeeded);
        // 0 means that no HTTP status was received. It also differs from the initial -1, so the
        // callback really wrote it.
        EXPECT_EQ(seen.code, 0);
        EXPECT_EQ(seen.error, "only http and https URLs are fetched");
        EXPECT_EQ(seen.thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(server_->requestedPaths().empty());

    // The scheme is matched without regard to case, as URLs define it.
    server_->route("/case", {200, "ok"});
    Seen seen;
    send("HTTP://127.0.0.1:" + std::to_string(server_->port()) + "/case", seen);
    ASSERT_TRUE(waitFor(seen));
    EXPECT_EQ(seen.body, "ok");
}

TEST_F(HttpClientTest, BodiesPastTheLimitFail) {
    EXPECT_EQ(client()->getMaxBodyBytes(), 8u * 1024 * 1024);
    // The limit is inclusive: a body of 1024 bytes arrives whole and one of 1025 fails.
    constexpr std::size_t kLimit = 1024;
    client()->setMaxBodyBytes(kLimit);
    const std::string full(kLimit, 'x');
    const std::string over(kLimit + 1, 'x');
    server_->route("/full", {200, full});
    server_->route("/over", {200, over});  // refused by its declared length
    server_->route("/over-streamed",
                   LoopbackHttpServer::Reply(200, over).unsized());  // no length: refused while reading

    Seen atLimit, declared, streamed;
    send(server_->url("/full"), atLimit);
    send(server_->url("/over"), declared);
    send(server_->url("/over-streamed"), streamed);
    ASSERT_TRUE(waitFor(atLimit));
    ASSERT_TRUE(waitFor(declared));
    ASSERT_TRUE(waitFor(streamed));

    EXPECT_TRUE(atLimit.succeeded);
    EXPECT_EQ(atLimit.body.size(), kLimit);
    // Both ways of refusing look the same to the caller. The streamed body may have been partly
    // read before it went over, yet none of it is handed on.
    for (const Seen* seen : {&declared, &streamed}) {
        EXPECT_FALSE(seen->succeeded);
        EXPECT_TRUE(seen->body.empty());
        EXPECT_EQ(seen->error, "the body is larger than 1024 bytes");
    }
}

TEST_F(HttpClientTest, ASlowServerTimesOut) {
    // The three times are kept far apart: the client gives up after 300 ms, the test allows 5 s,
    // and the server would answer after 10 s. A slow machine still passes, while an ignored
    // time-out does not.
    client()->setTimeout(300ms);
    server_->route("/slow", LoopbackHttpServer::Reply(200, "too late").after(10s));
    Seen seen;
    const auto start = std::chrono::steady_clock::now();
    send(server_->url("/slow"), seen);
    ASSERT_TRUE(waitFor(seen));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // long before the server answers
    EXPECT_FALSE(seen.succeeded);
    EXPECT_EQ(seen.code, 0);
    EXPECT_NE(seen.error.find("timed out"), std::string::npos) << seen.error;
}

TEST_F(HttpClientTest, AClosedPortFailsWithAReason) {
    int port = 0;
    {
        LoopbackHttpServer gone;
        port = gone.port();
    }
    Seen seen;
    send("http://127.0.0.1:" + std::to_string(port) + "/", seen);
    ASSERT_TRUE(waitFor(seen));
    EXPECT_FALSE(seen.succeeded);
    EXPECT_FALSE(seen.error.empty());
}

// Builds its request by hand because the callback of send() does not throw. `called` is set before
// the throw, so the loop can tell that the callback ran.
TEST_F(HttpClientTest, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    std::vector<std::string> errors;
    setLogSink([&errors](bool isError, const std::string& line) {
        if (isError) {
            errors.push_back(line);
        }
    });
    server_->route("/boom", {200, "x"});
    bool called = false;
    auto* request = HttpRequest::create();
    request->setUrl(server_->url("/boom"));
    request->setTag("boom");
    request->setResponseCallback([&called](HttpClient*, HttpResponse*) {
        called = true;
        throw std::runtime_error("bad handler");
    });
    client()->sendImmediate(request);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!called && std::chrono::steady_clock::now() < deadline) {
        // Callbacks run inside the frame, so an exception that was not caught there would come out
        // of this call.
        ASSERT_NO_THROW(frames(1));
        std::this_thread::sleep_for(1ms);
    }
    // The sink refers to the local `errors`, so it is taken out before the assertions below, which
    // may leave the test early.
    setLogSink({});
    ASSERT_TRUE(called);
    ASSERT_EQ(errors.size(), 1u);
    // The log line names the request by its tag and carries the text of the exception.
    EXPECT_NE(errors[0].find("'boom' threw: bad handler"), std::string::npos) << errors[0];
}

TEST_F(HttpClientTest, TestOriginAnswersAddressesOfAnotherHostUntilItIsCleared) {
    std::string elsewhere;
    {
        LoopbackHttpServer gone;
        elsewhere = "http://127.0.0.1:" + std::to_string(gone.port());
    }
    server_->route("/7/picture", {200, "picture"});
    // Only the front part of the address is exchanged. Neither origin ends in a slash here, so the
    // rest, "/7/picture", reaches the server unchanged.
    client()->setOriginForTesting(elsewhere, server_->url(""));
    Seen redirected;
    send(elsewhere + "/7/picture", redirected);
    ASSERT_TRUE(waitFor(redirected));
    EXPECT_EQ(redirected.body, "picture");
    EXPECT_EQ(server_->requestedPaths(), std::vector<std::string>{"/7/picture"});

    // With the mapping cleared, the same address goes to the closed port again. The server's list
    // staying at one path shows that the second request never got there.
    client()->setOriginForTesting("", "");
    Seen direct;
    send(elsewhere + "/7/picture", direct);
    ASSERT_TRUE(waitFor(direct));
    EXPECT_FALSE(direct.succeeded) << "sent to the closed port again";
    EXPECT_EQ(server_->requestedPaths().size(), 1u);
}

}  // namespace
}  // namespace engine::testing
