// The `fortara` program in its command mode, as the screen tour and the two-player tests drive
// it: a child process on a fresh data folder, every answer within a time limit, stopped by its
// process id when it does not end by itself. Through it: the first launch to the menu, refused
// commands, the keyboard in a battle and the app's trip to the background.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "fixtures/host/ControlSession.h"

namespace fortara_test {
namespace {

using host_process::HostProcess;
using nlohmann::json;

// Starts the real program for each test and talks to it in text commands and JSON answers, so the
// checks see only what the program reports about itself. start() must come first: it creates the
// process and then the session that the short helpers below forward to. ask() serves commands that
// may be refused, okAnswer() those that must succeed. Most checks compare state() reports taken
// before and after a command. The session refers to the process object, so it has to be destroyed
// before it.
class ControlModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/fortara-control-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override {
        session_.reset();
        host_.reset();  // stops the program first
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    // The ASSERTs here leave only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
    // otherwise a test would go on with a null session_.
    void start(const std::vector<std::string>& extra = {}) {
        HostProcess::Options options;
        options.program = FORTARA_HOST;
        // The data folder is a subfolder, which keeps the log beside the program's data and not
        // among it.
        options.args = {"--control", "--headless", "--frame", "480x320", "--data", folder_ + "/data"};
        options.args.insert(options.args.end(), extra.begin(), extra.end());
        options.logFile = folder_ + "/log.txt";
        host_ = std::make_unique<HostProcess>(options);
        ASSERT_TRUE(host_->started());
        session_ = std::make_unique<ControlSession>(*host_);
    }

    json ask(const std::string& command) { return session_->ask(command); }
    json okAnswer(const std::string& command) { return session_->okAnswer(command); }
    json state() { return session_->state(); }
    json player() { return session_->player(); }
    json stick() { return session_->stick(); }

    std::string folder_;
    std::unique_ptr<HostProcess> host_;
    std::unique_ptr<ControlSession> session_;
};

TEST_F(ControlModeTest, AFirstLaunchTapsThroughThePrivacyQuestionAndRefusedCommandsChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(session_->toMenu());
    const json before = state();

    // Unknown names, missing, extra or malformed arguments, numbers out of range (the long step
    // count does not fit in 64 bits), blank lines and an overlong line. Each must get an answer,
    // or the following ones would no longer match their commands.
    const std::vector<std::string> refused = {
        "tap NoSuchButton",
        "tap onStageClicked 2",  // one of its name is on show
        "tap",
        "step",
        "step x",
        "step 0",
        "step -5",
        "step 10 frames",
        "step 99999999999999999999",
        "",
        "   ",
        "tap-at 10",
        "tap-at 10 nan",
        "drag 1 2 3 4 0",
        "key f12",
        "key up sideways",
        "screenshot",
        "tap \"unclosed",
        "frobnicate",
        std::string(5000, 'x'),  // past the line bound
        // the test controls, without --test-controls
        "coins 5",
        "mode 3",
        "invite",
        "drop",
        "join 1",
        "game 3 1",
        "compose [0] [1] [0]",
        "ready",
        "match",
        "settle",
    };
    for (const std::string& command : refused) {
        SCOPED_TRACE(command.substr(0, 40));
        const json answer = ask(command);
        // The fallback is the opposite of what is expected, so an answer without the field fails
        // too. The other value() checks here choose their fallbacks in the same way.
        EXPECT_EQ(answer.value("ok", true), false) << answer.dump();
        EXPECT_FALSE(answer.value("error", "").empty()) << answer.dump();
    }
    // Outside a battle the keyboard's play keys put no finger down.
    for (const char* key : {"key up down", "key space down", "key up up", "key space up"}) {
        const json answer = okAnswer(key);
        EXPECT_FALSE(answer.value("stick", true)) << key;
        EXPECT_FALSE(answer.value("fire", true)) << key;
    }
    // One comparison after the whole list is enough: a frame stepped by any of the commands would
    // still show in the count.
    const json after = state();
    EXPECT_EQ(after["frames"], before["frames"]) << "a refused command stepped";
    EXPECT_EQ(after["screen"], before["screen"]);
    EXPECT_EQ(after["dialogs"], before["dialogs"]);
    EXPECT_EQ(after["nodes"], before["nodes"]);

    EXPECT_EQ(okAnswer("quit").value("ok", false), true);
    // Quitting has to end the process by itself with exit code 0, within a minute.
    EXPECT_EQ(host_->wait(std::chrono::seconds(60)), 0);
}

TEST_F(ControlModeTest, TheTestControlsSetTheBalanceAndTheOnlineModeAndRefuseWhatTheyCannotDo) {
    ASSERT_NO_FATAL_FAILURE(start({"--test-controls"}));
    ASSERT_NO_FATAL_FAILURE(session_->toMenu());
    // Here the controls are switched on, so these are refused for their arguments or for the state
    // of the game. Some sit just past a limit, such as "match late=0" and "match late=3601";
    // others are well formed but come too early, such as "settle" before a match.
    for (const char* command : {"coins -1", "coins 1000000001", "coins", "coins x", "mode 5", "mode -1", "mode",
                                "invite now", "drop", "drop all", "join", "join 0", "join x", "game 2 1", "game 3",
                                "game 3 1005", "compose [0] [1]", "compose [0] [1] x", "compose [0.5] [1] [0]",
                                "ready now", "match pace=-1", "match seed=x", "match stop=0", "match auto script=a.json",
                                "match script=/nonexistent.json", "match frobnicate", "match booster=0:0",
                                "match booster=600:7", "match booster=600", "match lastlife=600:maybe",
                                "match lastlife=x:pay", "match late=0", "match late=3601",
                                "match auto" /* not logged in to the zone */, "settle now",
                                "settle" /* no match played */}) {
        SCOPED_TRACE(command);
        const json answer = ask(command);
        EXPECT_EQ(answer.value("ok", true), false) << answer.dump();
        EXPECT_FALSE(answer.value("error", "").empty());
    }
    // Taken after all the refusals, so it also shows that none of them left the online mode or the
    // items changed.
    const json before = state();
    EXPECT_EQ(before["items"], (json{{"42", 0}, {"43", 0}}));
    EXPECT_FALSE(before["online"].value("master", true));
    // The command sets the balance and does not add to it: adding would give 7, 7 and 19 in place
    // of 7, 0 and 12.
    for (const int coins : {7, 0, 12}) {
        EXPECT_EQ(okAnswer("coins " + std::to_string(coins)).value("coins", -1), coins);
        EXPECT_EQ(state()["balances"].value("coins", -1), coins);
    }
    okAnswer("mode 4");
    // A copy from before the "game" command below; the later checks of stage and mode therefore
    // ask for a new state.
    const json online = state()["online"];
    EXPECT_EQ(online["game"].value("mode", 0), 4);
    EXPECT_TRUE(online.value("master", false));
    // Sets mode and stage together, so the mode goes from 4 to 3.
    okAnswer("game 3 7");
    okAnswer("compose [0,1] [2,1] [1,0,0]");
    EXPECT_EQ(state()["online"]["game"].value("stage", 0), 7);
    EXPECT_EQ(state()["online"]["game"].value("mode", 0), 3);
    EXPECT_FALSE(online.value("connected", true)) << "no server here";
}

TEST_F(ControlModeTest, TheEndOfInputQuitsCleanlyAsQuitDoes) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Gives the last answer a known frame count to report.
    okAnswer("step 2");
    // A last command without its line end still runs.
    ASSERT_TRUE(host_->write("state"));
    // Closing the input is what ends the unfinished "state" line; its answer must arrive before
    // the program exits.
    host_->closeInput();
    const auto last = host_->readAnswer();
    ASSERT_TRUE(last.has_value()) << host_->lastError();
    EXPECT_EQ(last->value("frames", 0), 2);
    EXPECT_EQ(host_->wait(std::chrono::seconds(60)), 0);
}

TEST_F(ControlModeTest, TheKeyboardPushesTheStickAndHoldsTheFireButton) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(session_->toBattle());

    // This name hides the fixture's start() for the rest of the test.
    const json start = player();
    // The first word after "key" names the key and the second its movement, so "key up up" further
    // down releases the Up key. A key stays held across commands until then.
    okAnswer("key up down");
    okAnswer("step 30");
    const json moved = player();
    EXPECT_GT(moved.value("y", 0.0), start.value("y", 0.0) + 4.0) << "Up held for 30 frames";
    // Exact equality, since a push straight up must not drift sideways at all.
    EXPECT_DOUBLE_EQ(moved.value("x", 0.0), start.value("x", 0.0));

    okAnswer("key space down");
    okAnswer("step 10");
    const json firing = player();
    EXPECT_GE(firing.value("bullets", 0), 1) << "Up and Space together fire";
    EXPECT_GT(firing.value("y", 0.0), moved.value("y", 0.0)) << "and move on";

    okAnswer("key up up");
    okAnswer("key space up");
    // The release is read after one more frame has run.
    okAnswer("step 1");
    EXPECT_EQ(stick()["x"], 0.0);
    EXPECT_EQ(stick()["y"], 0.0);
    EXPECT_FALSE(state()["battle"].value("fire", true));

    // The stick answers for each direction as for a thumb on its rim there.
    const double d = std::sqrt(0.5);
    // Expected stick position and angle, counted anticlockwise from the right. Two keys give a
    // diagonal of length 1, not 1.41: "w" and "a" make (-0.707, 0.707) at 135 degrees. Arrow keys
    // and letters are mixed to show that they are interchangeable.
    const struct {
        std::vector<std::string> keys;
        double x, y, degrees;
    } directions[] = {
        {{"up"}, 0, 1, 90},          {{"d"}, 1, 0, 0},           {{"down"}, 0, -1, 270},
        {{"a"}, -1, 0, 180},         {{"up", "right"}, d, d, 45}, {{"w", "a"}, -d, d, 135},
        {{"s", "left"}, -d, -d, 225}, {{"down", "d"}, d, -d, 315},
    };
    for (const auto& direction : directions) {
        std::string held;
        for (const std::string& key : direction.keys) {
            okAnswer("key " + key + " down");
            held += key + " ";
        }
        SCOPED_TRACE(held);
        okAnswer("step 1");
        const json answer = stick();
        // The fallbacks 9 and 999 lie outside every expected value, so a missing field cannot pass
        // as a direction.
        EXPECT_NEAR(answer.value("x", 9.0), direction.x, 1e-3);
        EXPECT_NEAR(answer.value("y", 9.0), direction.y, 1e-3);
        EXPECT_NEAR(answer.value("degrees", 999.0), direction.degrees, 0.1);
        // Every key is let go before the next row, or it would bend the next direction.
        for (const std::string& key : direction.keys) okAnswer("key " + key + " up");
        okAnswer("step 1");
        EXPECT_EQ(stick().value("x", 9.0), 0.0);
    }
}

TEST_F(ControlModeTest, TheBackgroundStopsTheFrameLoopAndTheForegroundRestartsIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(session_->toBattle());
    const json playing = state();
    // These three must hold beforehand, or the changes below could not be put down to the trip to
    // the background.
    ASSERT_EQ(playing["app"].value("animating", false), true);
    ASSERT_EQ(playing["app"].value("music", ""), "playing");
    ASSERT_TRUE(playing["app"]["reminders"].empty());

    okAnswer("background");
    const json away = state();
    EXPECT_EQ(away["app"].value("animating", true), false);
    EXPECT_FALSE(away["app"]["reminders"].empty()) << "the reminders are scheduled";
    EXPECT_EQ(away["app"].value("music", ""), "paused");
    EXPECT_EQ(away["app"].value("effectsPaused", false), true);
    // The step command is still accepted in the background but reports 0 frames run, and the total
    // count confirms it.
    EXPECT_EQ(okAnswer("step 30").value("frames", -1), 0) << "no frame runs in the background";
    EXPECT_EQ(state()["frames"], away["frames"]);

    okAnswer("foreground");
    const json back = state();
    EXPECT_EQ(back["app"].value("animating", false), true);
    EXPECT_TRUE(back["app"]["reminders"].empty()) << "the reminders are taken back";
    EXPECT_EQ(back["app"].value("music", ""), "playing");
    EXPECT_EQ(back["app"].value("effectsPaused", true), false);
    // All 30 frames run again, so the loop itself is back and not only the "animating" flag.
    EXPECT_EQ(okAnswer("step 30").value("frames", -1), 30);
}

}  // namespace
}  // namespace fortara_test
