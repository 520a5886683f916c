// One frame's pass over timers, updates, actions, listeners and the engine-thread queue
// while its callbacks add, remove and throw.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/Scheduler.h"
#include "engine/scene/Scene.h"
#include "fixtures/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using Journal = std::vector<std::string>;

// An action that calls its function on every step and never ends.
class EveryStep : public Action {
public:
    // The action is already handed to the autorelease pool, so callers pass it straight to
    // runAction and do not release it.
    static EveryStep* create(std::function<void()> function) {
        auto* action = new EveryStep();
        action->function_ = std::move(function);
        action->autorelease();
        return action;
    }
    Action* clone() const override { return create(function_); }
    Action* reverse() const override { return nullptr; }
    void step(float) override { function_(); }
    // Because the action never reports an end, it steps until its node goes. The removal test
    // relies on that: a victim's action that falls silent was stopped from outside.
    bool isDone() const override { return false; }

private:
    std::function<void()> function_;
};

// Fixture for callbacks that change or break a frame's pass while it is under way. As the expected
// journals show, a frame runs actions first, then updates by priority, then timers, then the
// engine-thread queue. Tests that loop over rows call TearDown and SetUp themselves, so each round
// starts with a new engine, and error lines from the log gather in errors_ for the tests on
// throwing.
class FramePassTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::create();
        director_->runWithScene(scene_.get());
        frames(1);
        // Rounds of a looping test share this one fixture object, so lines from the round before
        // would otherwise still be here.
        errors_.clear();
        setLogSink([this](bool isError, const std::string& line) {
            if (isError) {
                errors_.push_back(line);
            }
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be taken out before the fixture goes. Doing
        // it first also keeps lines logged during the engine's teardown out of errors_.
        setLogSink(nullptr);
        scene_ = nullptr;
        EngineTest::TearDown();
    }

    // A running node under the scene, held by the scene only.
    Node* node(const std::string& name) {
        Node* made = Node::create();
        made->setName(name);
        scene_->addChild(made);
        return made;
    }

    // Tests compare two readings of this count, never its absolute value, since SetUp has already
    // stepped a frame.
    std::uint64_t frame() const { return director_->getTotalFrames(); }
    Scheduler& scheduler() { return *director_->getScheduler(); }

    RefPtr<Scene> scene_;
    Journal errors_;
};

// ---- entries added during a pass

enum class Adder { UPDATE, ACTION, TIMER, EVENT_HANDLER, QUEUE };
// The lower-priority kind is paired only with an update as the adder: it goes in at -5 while the
// adder runs at 0.
enum class Added { EVERY_FRAME_TIMER, HALF_SECOND_ONCE_TIMER, UPDATE, LOWER_PRIORITY_UPDATE };

// One callback adds one entry to the target, and the entry's first run is compared with the frame
// of the adding. A frame-by-frame entry added in frame N must first run in N + 1. A 0.5 s timer
// must run in N + 30, so the frame that adds it does not count towards its time.
TEST_F(FramePassTest, EntriesAddedDuringAPassFirstRunInTheNext) {
    struct Row {
        const char* name;
        Adder who;
        Added what;
        // Frames after the one that adds (for the event handler: the frame before its event)
        // until the first run.
        int firstRunAfter;
    };
    // 30 frames of 1/60 s make the half second: the ice slide counts on it.
    const Row rows[] = {
        {"update adds an every-frame timer", Adder::UPDATE, Added::EVERY_FRAME_TIMER, 1},
        {"update adds a 0.5 s once-timer", Adder::UPDATE, Added::HALF_SECOND_ONCE_TIMER, 30},
        {"update adds an update", Adder::UPDATE, Added::UPDATE, 1},
        {"update adds a lower-priority update", Adder::UPDATE, Added::LOWER_PRIORITY_UPDATE, 1},
        {"action adds an every-frame timer", Adder::ACTION, Added::EVERY_FRAME_TIMER, 1},
        {"action adds a 0.5 s once-timer", Adder::ACTION, Added::HALF_SECOND_ONCE_TIMER, 30},
        {"action adds an update", Adder::ACTION, Added::UPDATE, 1},
        {"timer adds an every-frame timer", Adder::TIMER, Added::EVERY_FRAME_TIMER, 1},
        {"timer adds a 0.5 s once-timer", Adder::TIMER, Added::HALF_SECOND_ONCE_TIMER, 30},
        {"timer adds an update", Adder::TIMER, Added::UPDATE, 1},
        {"event handler adds an every-frame timer", Adder::EVENT_HANDLER, Added::EVERY_FRAME_TIMER, 1},
        {"event handler adds a 0.5 s once-timer", Adder::EVENT_HANDLER, Added::HALF_SECOND_ONCE_TIMER, 30},
        {"event handler adds an update", Adder::EVENT_HANDLER, Added::UPDATE, 1},
        {"queue adds an every-frame timer", Adder::QUEUE, Added::EVERY_FRAME_TIMER, 1},
        {"queue adds a 0.5 s once-timer", Adder::QUEUE, Added::HALF_SECOND_ONCE_TIMER, 30},
        {"queue adds an update", Adder::QUEUE, Added::UPDATE, 1},
    };
    for (const Row& row : rows) {
        // A target the scheduler already knows has a place further on in the running pass, where a
        // new entry could be met too early. An unknown target gets its first place during the
        // pass. Both must wait for the next one.
        for (const bool known : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (known ? ", known target" : ", new target"));
            TearDown();
            SetUp();
            Node* trigger = node("trigger");
            // Known: the target has a timer already, scheduled after the trigger's entries, so
            // the pass meets it later on.
            Node* target = node("target");
            // Frame numbers rather than a counter, so that the first run can be placed exactly and
            // repeated runs can still be counted.
            std::vector<std::uint64_t> runs;
            std::uint64_t addedIn = 0;
            auto add = [&] {
                addedIn = frame();
                auto note = [&](float) { runs.push_back(frame()); };
                switch (row.what) {
                    case Added::EVERY_FRAME_TIMER:
                        target->schedule(note, 0.f, "added");
                        break;
                    case Added::HALF_SECOND_ONCE_TIMER:
                        target->scheduleOnce(note, 0.5f, "added");
                        break;
                    case Added::UPDATE:
                        scheduler().scheduleUpdate(target, 0, false, note);
                        break;
                    case Added::LOWER_PRIORITY_UPDATE:
                        // By the time the trigger's update at priority 0 runs, the negative
                        // priorities have had their turn in this frame, so -5 first comes up in
                        // the next.
                        scheduler().scheduleUpdate(target, -5, false, note);
                        break;
                }
            };
            bool done = false;
            // The trigger's update and timer run in every frame, so without this flag they would
            // add again each time and move addedIn forward. The flag also tells the end of the
            // test that the adder ran at all.
            auto addOnce = [&] {
                if (!done) {
                    done = true;
                    add();
                }
            };
            switch (row.who) {
                case Adder::UPDATE:
                    scheduler().scheduleUpdate(trigger, 0, false, [&](float) { addOnce(); });
                    break;
                case Adder::ACTION:
                    trigger->runAction(CallFunc::create(addOnce));
                    break;
                case Adder::TIMER:
                    trigger->schedule([&](float) { addOnce(); }, 0.f, "trigger");
                    break;
                // These two are set up further down: the queue before the first frame, the event
                // handler after it.
                case Adder::EVENT_HANDLER:
                case Adder::QUEUE:
                    break;
            }
            if (known) {
                // Ten seconds are 600 frames and the round steps only 41, so this timer never
                // comes due; it is there to make the target known.
                target->schedule([](float) {}, 10.f, "keep");
            }
            if (row.who == Adder::QUEUE) {
                scheduler().performFunctionInEngineThread(addOnce);
            }
            frames(1);
            // The event is dispatched between two frames, so frame() still gives the number of the
            // one just finished, and an offset of 1 means the very next frame.
            if (row.who == Adder::EVENT_HANDLER) {
                director_->getEventDispatcher()->addCustomEventListener("add", [&](EventCustom*) { addOnce(); });
                director_->getEventDispatcher()->dispatchCustomEvent("add");
            }
            // Forty frames reach past the 30 of the half-second timer. The ten left over would
            // show a once-timer that fired again.
            frames(40);
            ASSERT_TRUE(done);
            ASSERT_FALSE(runs.empty());
            EXPECT_EQ(runs.front(), addedIn + row.firstRunAfter);
            if (row.what == Added::HALF_SECOND_ONCE_TIMER) {
                EXPECT_EQ(runs.size(), 1U);
            }
        }
    }
}

// "a" schedules another update in the middle of the pass. Wherever that priority belongs, the
// current frame must still give a, b, c with none skipped or repeated, and the next frame must
// have the new entry in its sorted place. The rows cover adding within one list and across the
// negative, zero and positive ones.
TEST_F(FramePassTest, EachUpdateRunsOnceAPassWhateverIsScheduledMeanwhile) {
    struct Row {
        const char* name;
        int runningPriority;
        int addedPriority;
    };
    const Row rows[] = {
        {"lower priority in the same list", 5, 3},
        {"higher priority in the same list", 5, 9},
        {"positive from the zero pass", 0, 2},
        {"positive from the negative pass", -4, 2},
        {"zero from the negative pass", -4, 0},
        {"negative from the positive pass", 5, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Journal journal;
        // Only the addresses of a, b, c and added matter: each serves the scheduler as a separate
        // target.
        int a = 0, b = 0, c = 0, added = 0;
        bool scheduled = false;
        scheduler().scheduleUpdate(&a, row.runningPriority, false, [&](float) {
            journal.push_back("a");
            if (!scheduled) {
                scheduled = true;
                scheduler().scheduleUpdate(&added, row.addedPriority, false,
                                           [&](float) { journal.push_back("added"); });
            }
        });
        scheduler().scheduleUpdate(&b, row.runningPriority, false, [&](float) { journal.push_back("b"); });
        scheduler().scheduleUpdate(&c, row.runningPriority + 20, false, [&](float) { journal.push_back("c"); });
        frames(1);
        EXPECT_EQ(journal, (Journal{"a", "b", "c"})) << "the frame that schedules";
        journal.clear();
        frames(1);
        Journal next{"a", "b", "c"};
        // Works out the new entry's place from the priorities. With "a" and "b" at 5 and "c" at
        // 25, an added 3 goes to the front and gives added, a, b, c, while an added 9 goes between
        // "b" and "c".
        const auto at = row.addedPriority < row.runningPriority ? next.begin()
                        : row.addedPriority < row.runningPriority + 20 ? next.begin() + 2
                                                                        : next.end();
        next.insert(at, "added");
        EXPECT_EQ(journal, next) << "the next frame";
        // The targets and the captured journal are locals of this round, so the updates must leave
        // the scheduler before the round ends.
        for (int* t : {&a, &b, &c, &added}) {
            scheduler().unscheduleUpdate(t);
        }
    }
}

// ---- a node removed by another node's callback

enum class Remover { ACTION, TIMER, UPDATE, TOUCH_LISTENER, KEY_LISTENER };

// The victim holds one entry of each kind: action, timer, update, touch listener and key listener.
// It is removed, and so freed, from inside a callback of the remover. From then on none of its
// entries may run, neither in the rest of that pass or dispatch nor in the frames and the key
// press that follow.
TEST_F(FramePassTest, ANodeRemovedMidPassIsNeitherTouchedAfterItIsFreedNorRunAgain) {
    const struct {
        const char* name;
        Remover who;
    } rows[] = {
        {"from an action", Remover::ACTION},          {"from a timer", Remover::TIMER},
        {"from an update", Remover::UPDATE},          {"from a touch listener", Remover::TOUCH_LISTENER},
        {"from a key listener", Remover::KEY_LISTENER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Journal journal;
        bool armed = false;  // after a first frame, so every entry has run once
        bool removed = false;
        // The remover's entries come first in every list, the victim's after them.
        Node* remover = node("remover");
        remover->setLocalZOrder(1);  // front-most: its listeners hear first
        Node* victim = node("victim");
        // The remover's action, timer and update call this in every frame. The armed flag holds
        // the removal back until each has had a normal frame; the removed flag makes it happen
        // once, since victim is a dangling pointer afterwards.
        auto removeVictim = [&] {
            if (armed && !removed) {
                removed = true;
                journal.push_back("removed");
                victim->removeFromParent();  // the scene held the only reference
            }
        };
        auto* dispatcher = director_->getEventDispatcher();
        switch (row.who) {
            case Remover::ACTION:
                remover->runAction(EveryStep::create(removeVictim));
                break;
            case Remover::TIMER:
                remover->schedule([&](float) { removeVictim(); }, 0.f, "remove");
                break;
            case Remover::UPDATE:
                scheduler().scheduleUpdate(remover, 0, false, [&](float) { removeVictim(); });
                break;
            case Remover::TOUCH_LISTENER: {
                auto* listener = EventListenerTouchOneByOne::create();
                listener->onTouchBegan = [&](Touch*, Event*) {
                    removeVictim();
                    // Refusing the touch leaves it open to listeners further back, so the victim's
                    // silence comes from its removal and not from a claim.
                    return false;
                };
                dispatcher->addEventListenerWithSceneGraphPriority(listener, remover);
                break;
            }
            case Remover::KEY_LISTENER: {
                auto* listener = EventListenerKeyboard::create();
                listener->onKeyPressed = [&](KeyCode, Event*) { removeVictim(); };
                dispatcher->addEventListenerWithSceneGraphPriority(listener, remover);
                break;
            }
        }
        victim->runAction(EveryStep::create([&] { journal.push_back("victim.action"); }));
        victim->schedule([&](float) { journal.push_back("victim.timer"); }, 0.f, "tick");
        scheduler().scheduleUpdate(victim, 0, false, [&](float) { journal.push_back("victim.update"); });
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [&](Touch*, Event*) {
            journal.push_back("victim.touch");
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(touch, victim);
        auto* key = EventListenerKeyboard::create();
        key->onKeyPressed = [&](KeyCode, Event*) { journal.push_back("victim.key"); };
        dispatcher->addEventListenerWithSceneGraphPriority(key, victim);

        frames(1);
        // Fixes the normal order of a frame before anything is removed. No touch or key has been
        // sent yet, so the victim's two listeners have noted nothing.
        ASSERT_EQ(journal, (Journal{"victim.action", "victim.update", "victim.timer"}));
        journal.clear();
        armed = true;
        // Listener rows trigger the removal by input between frames; the other rows need a frame
        // for the remover's entry to run.
        if (row.who == Remover::TOUCH_LISTENER) {
            director_->getOpenGLView()->injectTouchBegan(1, Vec2(10, 10));
            director_->getOpenGLView()->injectTouchEnded(1, Vec2(10, 10));
        } else if (row.who == Remover::KEY_LISTENER) {
            director_->getOpenGLView()->injectKey(KeyCode::KEY_BACK, true);
        } else {
            frames(1);
        }
        // Anything of the victim's still left in a list would run in these two frames or on the
        // key press after them, and add to the journal.
        frames(2);
        director_->getOpenGLView()->injectKey(KeyCode::KEY_BACK, true);
        ASSERT_TRUE(removed);
        // Only what the pass had run before the removal.
        const Journal before = row.who == Remover::TIMER    ? Journal{"victim.action", "victim.update", "removed"}
                               : row.who == Remover::UPDATE ? Journal{"victim.action", "removed"}
                                                            : Journal{"removed"};
        // The journal shows how far the frame had come. An action removes the victim before its
        // own entries get a turn; an update does so after "victim.action"; a timer after
        // "victim.action" and "victim.update". In the listener rows no frame work comes before the
        // removal.
        EXPECT_EQ(journal, before);
        EXPECT_EQ(scene_->getChildByName("victim"), nullptr);
    }
}

// ---- callbacks that throw

enum class Thrower { TIMER, UPDATE, ACTION_STEP, CALL_ACTION, TOUCH, KEY, CUSTOM, QUEUE };

// An exception from a callback must end there: one error line that names the kind of callback, and
// everything due after it in the same frame or dispatch still runs. Each row arms one thrower next
// to witnesses on another node, which write to later. The frame after that must run as usual and
// log nothing more.
TEST_F(FramePassTest, AThrowingCallbackGivesOneErrorLineAndTheFrameGoesOn) {
    const struct {
        const char* name;
        Thrower who;
        const char* kind;
    } rows[] = {
        {"timer", Thrower::TIMER, "a scheduler timer"},
        {"update", Thrower::UPDATE, "a per-frame update"},
        {"action step", Thrower::ACTION_STEP, "an action"},
        {"call action", Thrower::CALL_ACTION, "an action"},
        {"touch listener", Thrower::TOUCH, "a touch listener"},
        {"key listener", Thrower::KEY, "a key listener"},
        {"custom listener", Thrower::CUSTOM, "a custom event listener"},
        {"engine-thread function", Thrower::QUEUE, "an engine-thread function"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Node* owner = node("owner");
        owner->setLocalZOrder(1);
        Node* other = node("other");
        int throws = 0;
        bool armed = false;  // after a first frame in which everything ran once
        // The game's constant look-ups raise out_of_range for an unknown name.
        auto raise = [&] {
            // The count goes up only while armed, and only the first armed call throws. A timer,
            // update or action that is called again in the last frame therefore adds no second
            // error line.
            if (armed && throws++ == 0) {
                throw std::out_of_range("no constant 'ice_friction'");
            }
        };
        Journal later;  // what runs after the thrower: in the same frame or dispatch
        auto* dispatcher = director_->getEventDispatcher();
        switch (row.who) {
            case Thrower::TIMER:
                owner->schedule([&](float) { raise(); }, 0.f, "throws");
                break;
            case Thrower::UPDATE:
                // Priority -1 puts the throwing update before the witness's update at 3, so the
                // witness shows that the list is carried on with.
                scheduler().scheduleUpdate(owner, -1, false, [&](float) { raise(); });
                break;
            case Thrower::ACTION_STEP:
                owner->runAction(EveryStep::create(raise));
                break;
            case Thrower::CALL_ACTION:
                break;  // run below, so it steps in the frame that counts
            case Thrower::TOUCH: {
                auto* listener = EventListenerTouchOneByOne::create();
                listener->onTouchBegan = [&](Touch*, Event*) {
                    raise();
                    return true;
                };
                dispatcher->addEventListenerWithSceneGraphPriority(listener, owner);
                // The owner was raised to z 1, so its listener hears the touch first and throws.
                // The witness behind it must still get its began call and, having claimed the
                // touch, the ended call too.
                auto* witness = EventListenerTouchOneByOne::create();
                witness->onTouchBegan = [&](Touch*, Event*) {
                    later.push_back("touch.began");
                    return true;
                };
                witness->onTouchEnded = [&](Touch*, Event*) { later.push_back("touch.ended"); };
                dispatcher->addEventListenerWithSceneGraphPriority(witness, other);
                break;
            }
            case Thrower::KEY: {
                auto* listener = EventListenerKeyboard::create();
                listener->onKeyPressed = [&](KeyCode, Event*) { raise(); };
                dispatcher->addEventListenerWithSceneGraphPriority(listener, owner);
                auto* witness = EventListenerKeyboard::create();
                witness->onKeyPressed = [&](KeyCode, Event*) { later.push_back("key"); };
                dispatcher->addEventListenerWithSceneGraphPriority(witness, other);
                break;
            }
            case Thrower::CUSTOM:
                // Both listeners wait for the same event, and the thrower is added first, so
                // "custom" in the journal means the dispatch went on past the exception.
                dispatcher->addCustomEventListener("go", [&](EventCustom*) { raise(); });
                dispatcher->addCustomEventListener("go", [&](EventCustom*) { later.push_back("custom"); });
                break;
            case Thrower::QUEUE:
                break;  // queued below, for the frame that counts
        }
        // Every frame's own work, after any thrower in the pass.
        other->runAction(EveryStep::create([&] { later.push_back("action"); }));
        other->schedule([&](float) { later.push_back("timer"); }, 0.f, "witness");
        scheduler().scheduleUpdate(other, 3, false, [&](float) { later.push_back("update"); });
        frames(1);
        // The first frame has run the witnesses once. Clearing before arming leaves only what
        // happens in the frame or dispatch under test.
        later.clear();
        errors_.clear();
        armed = true;
        if (row.who == Thrower::CALL_ACTION) {
            owner->runAction(CallFunc::create(raise));
        }
        if (row.who == Thrower::QUEUE) {
            scheduler().performFunctionInEngineThread(raise);
            // Queued behind the thrower, this shows that one failing function does not end the
            // draining of the queue.
            scheduler().performFunctionInEngineThread([&] { later.push_back("queue"); });
        }

        // Input rows step no frame, so comparing with this value later tells which set of
        // witnesses to expect.
        const auto before = frame();
        switch (row.who) {
            case Thrower::TOUCH:
                director_->getOpenGLView()->injectTouchBegan(1, Vec2(10, 10));
                director_->getOpenGLView()->injectTouchEnded(1, Vec2(10, 10));
                break;
            case Thrower::KEY:
                director_->getOpenGLView()->injectKey(KeyCode::KEY_BACK, true);
                break;
            case Thrower::CUSTOM:
                dispatcher->dispatchCustomEvent("go");
                break;
            default:
                frames(1);
                break;
        }
        // Exactly one armed call so far: the thrower ran, and nothing called it again within the
        // same frame or dispatch.
        ASSERT_EQ(throws, 1);
        ASSERT_EQ(errors_.size(), 1U);
        // For the timer row the line must contain "a scheduler timer threw: no constant
        // 'ice_friction'". The search allows other text around it.
        EXPECT_NE(errors_[0].find(std::string(row.kind) + " threw: no constant 'ice_friction'"), std::string::npos)
            << errors_[0];
        if (frame() > before) {
            // The order is that of the pass: action, update, timer. The queue is drained last, so
            // its witness comes at the end.
            Journal expected{"action", "update", "timer"};
            if (row.who == Thrower::QUEUE) {
                expected.push_back("queue");
            }
            EXPECT_EQ(later, expected) << "the rest of the frame ran";
        } else {
            const Journal expected = row.who == Thrower::TOUCH ? Journal{"touch.began", "touch.ended"}
                                     : row.who == Thrower::KEY ? Journal{"key"}
                                                               : Journal{"custom"};
            EXPECT_EQ(later, expected) << "the rest of the dispatch ran";
        }
        // Starts the journal afresh, so the next frame is judged by itself. errors_ is left alone
        // and must still hold the single line.
        later.clear();
        frames(1);
        EXPECT_EQ(later, (Journal{"action", "update", "timer"})) << "the next frame runs normally";
        EXPECT_EQ(errors_.size(), 1U);
    }
}

// ---- process-wide listeners

TEST_F(FramePassTest, ProcessWideListenersOutliveRemoveAllButNotTheirOwnRemoval) {
    auto* dispatcher = director_->getEventDispatcher();
    int processWide = 0, plain = 0;
    // The test keeps a reference of its own, so the listener can still be asked whether it is
    // registered after the dispatcher has let go of it.
    RefPtr<EventListenerCustom> kept(EventListenerCustom::create("renderer", [&](EventCustom*) { ++processWide; }));
    dispatcher->addProcessWideEventListener(kept.get(), -1);
    dispatcher->addCustomEventListener("renderer", [&](EventCustom*) { ++plain; });
    // Takes out the plain listener but must spare the process-wide one, so the event that follows
    // raises only the first counter.
    dispatcher->removeAllEventListeners();
    dispatcher->dispatchCustomEvent("renderer");
    EXPECT_EQ(processWide, 1);
    EXPECT_EQ(plain, 0);
    dispatcher->removeEventListener(kept.get());
    dispatcher->dispatchCustomEvent("renderer");
    // Still 1 after a second event: removing the listener by name of its pointer works where the
    // general removal passed it over.
    EXPECT_EQ(processWide, 1);
    EXPECT_FALSE(kept->isRegistered());
}

}  // namespace
}  // namespace engine::testing
