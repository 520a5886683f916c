// The `fortara` program run as a developer runs it: headless, a fixed number of frames, and
// each run within a time limit (a hung host is killed by its process id and fails the test).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

namespace fortara_test {
namespace {

// Ten seconds of game at 60 frames a second: past the logo and the loading scene.
constexpr int kFramesToMenu = 600;
// Generous for a sanitized build on a busy machine; a hang still ends the test.
constexpr auto kTimeLimit = std::chrono::seconds(240);
// A stage played to its end by auto-play: minutes of game (the instant app's, revived until it
// is won), a few times faster than real time in a sanitized build.
constexpr auto kStageTimeLimit = std::chrono::seconds(720);

struct HostRun {
    int exitCode = -1;
    bool timedOut = false;
};

// Runs the host with the arguments and extra environment, waiting at most the time limit;
// its standard output and error go to `logFile` when one is named.
HostRun runHost(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                const std::string& logFile = {}, std::chrono::seconds limit = kTimeLimit) {
    HostRun run;
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        if (!logFile.empty() && std::freopen(logFile.c_str(), "w", stdout) != nullptr) dup2(fileno(stdout), 2);
        std::vector<char*> argv;
        std::string program = FORTARA_HOST;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.timedOut = true;
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/fortara-host-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // The share of pixels brighter than near-black.
    static double litShare(engine::Image* image) {
        const unsigned char* data = image->getData();
        const int pixels = image->getWidth() * image->getHeight();
        int lit = 0;
        for (int i = 0; i < pixels; ++i) {
            const unsigned char* p = data + i * 4;
            if (p[0] > 24 || p[1] > 24 || p[2] > 24) ++lit;
        }
        return pixels > 0 ? static_cast<double>(lit) / pixels : 0.0;
    }

    // The share of pixels in the box (pixels, top row 0) that the test accepts.
    template <class Accept>
    static double shareIn(engine::Image* image, int x0, int y0, int x1, int y1, Accept accept) {
        int hits = 0;
        int pixels = 0;
        for (int y = y0; y < y1 && y < image->getHeight(); ++y) {
            for (int x = x0; x < x1 && x < image->getWidth(); ++x) {
                const unsigned char* p = image->getData() + (y * image->getWidth() + x) * 4;
                hits += accept(p[0], p[1], p[2]) ? 1 : 0;
                ++pixels;
            }
        }
        return pixels > 0 ? static_cast<double>(hits) / pixels : 0.0;
    }

    static engine::RefPtr<engine::Image> loadPng(const std::string& file) {
        engine::RefPtr<engine::Image> image(new engine::Image());
        image->release();
        if (!image->initWithImageFile(file)) return nullptr;
        return image;
    }

    nlohmann::json savedData(const std::string& data) const {
        std::ifstream in(data + "/tank_game_data.json");
        return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    }

    std::string folder_;
};

TEST_F(HostTest, HeadlessRunsShowTheEditionsSceneNotABlackFrame) {
    const std::string profile = path("instant.json");
    std::ofstream(profile) << R"({"instant_app": true})";
    struct Edition {
        const char* name;
        std::vector<std::string> extra;
    };
    const Edition editions[] = {
        {"full", {}},                                // the main menu
        {"instant", {"--device-profile", profile}},  // the instant-app scene
        {"unpaced", {"--unpaced"}},                  // the main menu, without waiting for the clock
    };
    // Consent given on an earlier run: the menu shows without the privacy prompt over it.
    for (const char* edition : {"data-full", "data-unpaced"}) {
        std::filesystem::create_directories(path(edition));
        std::ofstream(path(edition) + "/tank_game_data.json") << R"({"30": "1"})";
    }
    std::vector<engine::RefPtr<engine::Image>> pictures;
    for (const Edition& edition : editions) {
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(kFramesToMenu), "--screenshot",
                                         path(std::string(edition.name) + ".png"), "--data",
                                         path(std::string("data-") + edition.name)};
        args.insert(args.end(), edition.extra.begin(), edition.extra.end());
        const HostRun run = runHost(args);
        ASSERT_FALSE(run.timedOut) << edition.name;
        ASSERT_EQ(run.exitCode, 0) << edition.name;
        engine::RefPtr<engine::Image> image = loadPng(path(std::string(edition.name) + ".png"));
        ASSERT_TRUE(image) << edition.name;
        EXPECT_EQ(image->getWidth(), 320);
        EXPECT_EQ(image->getHeight(), 240);
        EXPECT_GT(litShare(image.get()), 0.2) << edition.name;
        pictures.push_back(image);
    }
    // The menu's logo (gold lettering in the top middle) and its side buttons (the red exit
    // button in the right-hand strip) are drawn.
    const auto gold = [](int r, int g, int b) { return r > 200 && g > 140 && g < 220 && b < 100; };
    const auto red = [](int r, int g, int b) { return r > 170 && g < 110 && b < 90; };
    for (engine::Image* menu : {pictures[0].get(), pictures[2].get()}) {
        EXPECT_GT(shareIn(menu, 80, 0, 240, 60, gold), 0.05);
        EXPECT_GT(shareIn(menu, 280, 0, 320, 240, red), 0.01);
    }
    EXPECT_LT(shareIn(pictures[1].get(), 80, 0, 240, 60, gold), 0.01);
    // Each edition ends on its own scene: the two frames differ.
    ASSERT_EQ(pictures[0]->getDataLen(), pictures[1]->getDataLen());
    EXPECT_NE(std::memcmp(pictures[0]->getData(), pictures[1]->getData(), pictures[0]->getDataLen()), 0);
}

TEST_F(HostTest, AsADeviceFrameTheFrameIsKept) {
    const HostRun run = runHost({"--headless", "--frames", "2", "--frame", "800x480", "--screenshot",
                             path("device.png"), "--data", path("data")});
    ASSERT_EQ(run.exitCode, 0);
    engine::RefPtr<engine::Image> image = loadPng(path("device.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 800);
    EXPECT_EQ(image->getHeight(), 480);
}

TEST_F(HostTest, LaunchesOnOneDataFolderCountAndKeepTheFirstLanguage) {
    const std::string data = path("data");
    struct Launch {
        const char* deviceLocale;
        const char* counter;
    };
    const Launch launches[] = {
        {"ru_RU.UTF-8", "1"},  // first launch: the device's language is chosen
        {"en_US.UTF-8", "2"},  // later: the saved language stays
    };
    for (const Launch& launch : launches) {
        const HostRun run = runHost({"--headless", "--frames", "2", "--data", data},
                                {{"LC_ALL", launch.deviceLocale}});
        ASSERT_EQ(run.exitCode, 0) << launch.deviceLocale;
        const nlohmann::json saved = savedData(data);
        ASSERT_TRUE(saved.is_object());
        const std::string counter = saved.value("3", std::string());
        EXPECT_EQ(counter.substr(0, counter.find('_')), launch.counter) << counter;
        const std::string language = saved.value("20", std::string());
        EXPECT_EQ(language.substr(0, language.find('_')), "ru") << language;
    }
}

// The stand-in game server as scripts/play starts it: the shared accounts file made by
// scripts/accounts, its lines on standard error into a file. Stopped by its own process id.
class PlayServer {
public:
    explicit PlayServer(const std::string& folder) : accounts_(folder + "/accounts.json"), log_(folder + "/server.log") {
        EXPECT_EQ(std::system(("'" FORTARA_SOURCE_DIR "/scripts/accounts' '" + accounts_ + "'").c_str()), 0);
        const std::string out = folder + "/server.out";
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(log_.c_str(), "w", stderr);
            execl(FORTARA_GAMESERVER_PROGRAM, FORTARA_GAMESERVER_PROGRAM, "--port", "0", "--accounts",
                  accounts_.c_str(), "--state", (folder + "/state.json").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::string prefix = "listening on 127.0.0.1:";
        while (port_.empty() && std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(out);
            std::string line;
            if (std::getline(in, line) && line.rfind(prefix, 0) == 0) {
                port_ = line.substr(prefix.size());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~PlayServer() { stop(); }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    const std::string& port() const { return port_; }
    const std::string& accounts() const { return accounts_; }
    std::string log() const {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string accounts_;
    std::string log_;
    std::string port_;
    pid_t pid_ = -1;
};

// The desktop player signed in to the social stand-in at launch: the menu logs in to the zone
// as that account, and the lobby then asks for the daily gift.
TEST_F(HostTest, TheDesktopGameLogsInToTheZoneOfItsServerAndGetsItsDailyGift) {
    PlayServer server(folder_);
    ASSERT_FALSE(server.port().empty()) << server.log();
    std::ofstream(path("profile.json")) << R"({"social": {"signed_in": true}})";
    const HostRun run = runHost({"--headless", "--mute", "--frames", std::to_string(kFramesToMenu + 300), "--data",
                                 path("data"), "--device-profile", path("profile.json")},
                                {{"FORTARA_GAME_SERVER", "127.0.0.1:" + server.port()},
                                 {"FORTARA_SOCIAL_ACCOUNTS", server.accounts()}});
    ASSERT_EQ(run.exitCode, 0);
    const std::string log = server.log();
    EXPECT_NE(log.find("uid 100000000000001 (id 1) logged in"), std::string::npos) << log;
    EXPECT_NE(log.find("user 1: c_dg_i answered"), std::string::npos) << log;
    EXPECT_EQ(log.find("log-in refused"), std::string::npos) << log;
}

TEST_F(HostTest, RefusedOptionsAndFailuresExitNonZero) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames", "0"}, {"--frames"}, {"--frame", "800"}, {"--screenshot", "x.png"}, {"--unknown"},
        {"--control", "--frames", "5"}, {"--test-controls"},
        {"--speed", "-1"}, {"--speed", "fast"}, {"--speed", "1001"}, {"--online-coop", "both"},
        {"--online-coop", "host"}, {"--partner", "BOB"}, {"--online-coop", "guest", "--partner", "BOB"},
        {"--online-coop", "guest", "--frames", "5"}, {"--autoplay", "--control"}, {"--autoplay", "--unpaced"},
        {"--match-report"},
    };
    for (const auto& args : bad) {
        EXPECT_EQ(runHost(args).exitCode, 1) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
    // No display: the window cannot open.
    EXPECT_EQ(runHost({"--frames", "1", "--data", path("data")}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}}).exitCode, 2);
}

// The game played unattended, its driver taking the player's taps: from the launch through the
// stage map and the stage-start dialog (the full edition) or straight into the battle (the
// instant app), a campaign stage on auto-play to its end, the result scene, and back; the log
// holds no error line.
TEST_F(HostTest, TheDriverPlaysACampaignStageFromTheLaunchToItsResultAndBack) {
    std::ofstream(path("full.json")) << "{}";
    std::ofstream(path("instant.json")) << R"({"instant_app": true})";
    for (const std::string edition : {"full", "instant"}) {
        SCOPED_TRACE(edition);
        const std::string report = path(edition + "-report.json");
        const std::string log = path(edition + ".log");
        const HostRun run = runHost({"--headless", "--mute", "--autoplay", "--speed", "0", "--match-report", report,
                                     "--data", path(edition), "--device-profile", path(edition + ".json")},
                                    {}, log, kStageTimeLimit);
        std::ifstream logIn(log);
        const std::string text(std::istreambuf_iterator<char>(logIn), {});
        ASSERT_FALSE(run.timedOut);
        ASSERT_EQ(run.exitCode, 0) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
        std::ifstream in(report);
        const nlohmann::json result = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
        ASSERT_TRUE(result.is_object());
        EXPECT_TRUE(result.value("ok", false));
        EXPECT_TRUE(result.value("outcome", "") == "won" || result.value("outcome", "") == "lost") << result.dump();
        EXPECT_EQ(result.value("stage", 0), 1);
        EXPECT_GT(result.value("frames", 0), 60);
        EXPECT_EQ(result["result"].value("screen", ""), "ResultLayer");
        const nlohmann::json record = nlohmann::json::parse(result.value("record", ""), nullptr, false);
        EXPECT_TRUE(record.is_object() && record.contains("level")) << result.value("record", "");
        EXPECT_NE(text.find("driver: at the way back"), std::string::npos);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_FALSE(line.rfind("E/", 0) == 0 || line.rfind("F/", 0) == 0) << line;
        }
    }
}

// An online game without its server says so and fails within its limit, the reason in its report.
TEST_F(HostTest, AnOnlineRunWithoutItsServerReportsThatItCouldNotReachIt) {
    PlayServer server(folder_);
    ASSERT_FALSE(server.port().empty()) << server.log();
    const std::string port = server.port();
    server.stop();
    std::ofstream(path("profile.json")) << R"({"social": {"signed_in": true}})";
    const HostRun run = runHost({"--headless", "--mute", "--autoplay", "--speed", "0", "--online-coop", "guest",
                                 "--match-report", path("report.json"), "--data", path("data"), "--device-profile",
                                 path("profile.json")},
                                {{"FORTARA_GAME_SERVER", "127.0.0.1:" + port}, {"FORTARA_SOCIAL_ACCOUNTS", server.accounts()}},
                                path("log.txt"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 3);
    std::ifstream in(path("report.json"));
    const nlohmann::json report = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_FALSE(report.value("ok", true));
    EXPECT_NE(report.value("error", "").find("could not reach the game server"), std::string::npos) << report.dump();
}

}  // namespace
}  // namespace fortara_test
