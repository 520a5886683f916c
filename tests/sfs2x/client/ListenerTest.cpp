// The listener table: removal by a newly made delegate, changes made by listeners during a
// dispatch, throwing listeners, and arrival order kept across pumps.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "android/log.h"
#include "android/log/LogCapture.h"
#include "sfs2x/client/ClientFixture.h"

namespace Sfs2X {
namespace testing {
namespace {

// Calls by (listener name, event number), the event number from the command's "n".
using Calls = std::vector<std::pair<std::string, int>>;

// Drives a logged-in client and records, in arrival order, which listener heard which event. Each
// Listener registers under a delegate whose context is its own address. The static On turns that
// context back into the Listener, appends a pair to the Script it shares with the others, then
// runs its action. Tests queue commands first and call ProcessEvents afterwards, so calls shows
// the dispatch order alone. A Listener has to stay at one address while events may still reach it.
struct Script;
// Tests fill this as an aggregate, as in {"self", &script_}, so name and script have to stay the
// first two members, in this order.
struct Listener {
    std::string name;
    Script* script = nullptr;
    std::function<void(Listener&)> action;  // run on the first call
    bool acted = false;
    // Makes a new delegate on each call. A removal therefore passes a different object from the
    // one that was added and can match only by function and context.
    boost::shared_ptr<EventListenerDelegate> delegate() const {
        return boost::make_shared<EventListenerDelegate>(&Listener::On, reinterpret_cast<std::uintptr_t>(this));
    }
    static void On(EventListenerDelegate::Context context, boost::shared_ptr<BaseEvent> event);
};

struct Script {
    Calls calls;
};

void Listener::On(EventListenerDelegate::Context context, boost::shared_ptr<BaseEvent> event) {
    auto* listener = reinterpret_cast<Listener*>(context);
    const auto params = event->Params()->GetSFSObject("params");
    // An event without params is recorded as -1, a number that no test here sends.
    listener->script->calls.emplace_back(listener->name, params ? params->GetInt("n") : -1);
    if (listener->action && !listener->acted) {
        // Set before the action runs, since an action may throw or pump again. An action that
        // wants to run on later calls sets it back to false itself.
        listener->acted = true;
        listener->action(*listener);
    }
}

class ListenerTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        client_ = loggedIn(log_, me_);
    }
    // Has the server send commands numbered first..last and waits until they are all queued.
    void queueCommands(int first, int last) {
        // The wait is for growth over this count, so events already queued do not satisfy it: with
        // 1 waiting, queueCommands(3, 3) waits for 2.
        const auto before = client_->QueuedEventCount();
        for (int n = first; n <= last; ++n) {
            auto params = SFSObject::NewInstance();
            params->PutInt("n", n);
            server_->sendCommand(me_, "c_test", params);
        }
        ASSERT_TRUE(queuedWithin(*client_, before + static_cast<std::size_t>(last - first + 1)));
    }
    void listen(const Listener& listener) { client_->AddEventListener(SFSEvent::EXTENSION_RESPONSE, listener.delegate()); }

    // Declared before client_, so it is destroyed after the fixture has let go of the client.
    EventLog log_;
    std::int32_t me_ = 0;
    boost::shared_ptr<SmartFox> client_;
    Script script_;
};

TEST_F(ListenerTest, RemovalMatchesTheFunctionAndTheContextOfANewDelegate) {
    struct Case {
        const char* name;
        bool sameFunction;
        bool sameContext;
        bool removed;
    };
    const Case cases[] = {
        {"same function and context", true, true, true},
        {"same function, other context", true, false, false},
        {"other function, same context", false, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener{"l", &script_};
        listen(listener);
        const auto function = c.sameFunction ? &Listener::On : &EventLog::On;
        // One past the listener's address differs from the registered context. It goes only into a
        // removal, so On never gets it to cast back.
        const auto context = reinterpret_cast<std::uintptr_t>(&listener) + (c.sameContext ? 0 : 1);
        // The event name is passed in a new string too, so the type has to match by its text and
        // not by its pointer.
        client_->RemoveEventListener(boost::make_shared<std::string>(*SFSEvent::EXTENSION_RESPONSE),
                                     boost::make_shared<EventListenerDelegate>(function, context));
        script_.calls.clear();
        queueCommands(n, n);
        client_->ProcessEvents();
        EXPECT_EQ(script_.calls.size(), c.removed ? 0u : 1u);
        // Where the first removal was meant to miss, the listener is still registered, and it goes
        // out of scope at the end of this pass.
        client_->RemoveEventListener(SFSEvent::EXTENSION_RESPONSE, listener.delegate());
        ++n;
    }
}

TEST_F(ListenerTest, ListenersAddedOrRemovedDuringADispatchCountFromTheNextEvent) {
    Listener added{"added", &script_};
    Listener other{"other", &script_};
    Listener self{"self", &script_};
    // Runs during event 1 as the first of the two listeners, so other is removed before its turn
    // in the same dispatch.
    self.action = [&](Listener& me) {
        client_->RemoveEventListener(SFSEvent::EXTENSION_RESPONSE, me.delegate());
        client_->RemoveEventListener(SFSEvent::EXTENSION_RESPONSE, other.delegate());
        client_->AddEventListener(SFSEvent::EXTENSION_RESPONSE, added.delegate());
    };
    listen(self);
    listen(other);
    queueCommands(1, 2);  // both events in one pump: "next" is the next event, not the next pump

    client_->ProcessEvents();

    // Event 1 still reaches other, though already removed, and does not reach added. Event 2
    // reaches added alone.
    const Calls expected = {{"self", 1}, {"other", 1}, {"added", 2}};
    EXPECT_EQ(script_.calls, expected);
}

TEST_F(ListenerTest, AThrowingListenerIsLoggedWithTheEventTypeAndTheOthersStillRun) {
    android::ScopedLogCapture capture(false);
    Listener standard{"standard", &script_};
    standard.action = [](Listener& me) {
        me.acted = false;  // throw on every call
        throw std::runtime_error("broken handler");
    };
    Listener odd{"odd", &script_};
    odd.action = [](Listener& me) {
        me.acted = false;
        // An int is not a std::exception, so a handler for that type alone would let it through.
        throw 42;
    };
    Listener after{"after", &script_};
    listen(standard);
    listen(odd);
    listen(after);
    queueCommands(1, 2);

    client_->ProcessEvents();

    // For both events the listeners run in the order they were added, and a throw does not
    // unregister the thrower.
    const Calls expected = {{"standard", 1}, {"odd", 1}, {"after", 1}, {"standard", 2}, {"odd", 2}, {"after", 2}};
    EXPECT_EQ(script_.calls, expected);
    const auto errors = capture.entries(ANDROID_LOG_ERROR, Util::ClientLog::kTag);
    // Two throwing listeners times two events gives four lines.
    ASSERT_EQ(errors.size(), 4u);
    for (const auto& line : errors) {
        EXPECT_NE(line.text.find(*SFSEvent::EXTENSION_RESPONSE), std::string::npos) << line.text;
    }
    // The first line belongs to standard on event 1, the only kind of throw here that has a what()
    // text to log.
    EXPECT_NE(errors[0].text.find("broken handler"), std::string::npos);
}

TEST_F(ListenerTest, APumpDispatchesOnlyWhatWasQueuedWhenItBeganAndOrderHoldsAcrossPumps) {
    Listener pumper{"pumper", &script_};
    // A nested pump does nothing, and events arriving during the pump wait for the next one.
    pumper.action = [&](Listener&) {
        // Returns once event 3 is queued, so the nested pump below has something it could deliver
        // and its silence means something.
        queueCommands(3, 3);
        client_->ProcessEvents();
    };
    listen(pumper);
    queueCommands(1, 2);

    client_->ProcessEvents();
    // Event 3 was queued while event 1 was being handled, yet this pump stops after 2. The second
    // pump delivers it.
    EXPECT_EQ(script_.calls, (Calls{{"pumper", 1}, {"pumper", 2}}));
    client_->ProcessEvents();
    EXPECT_EQ(script_.calls, (Calls{{"pumper", 1}, {"pumper", 2}, {"pumper", 3}}));
}

}  // namespace
}  // namespace testing
}  // namespace Sfs2X
