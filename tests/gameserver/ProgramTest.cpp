/*
 * Runs the server program as a separate process and judges it by what an operator sees: its first
 * output line, its exit status and the files it leaves. Program starts the child, reads its output
 * line by line and collects its exit; the tests take the port from the ready line and connect to
 * it as a client. That line has to be read before connecting, as the port is not known earlier.
 * Bad input files are expected to end the program with status 1 before it prints anything.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/gameserver/RawPeer.h"

// POSIX has the program declare this itself. It is handed on so that the child runs in the same
// environment.
extern char** environ;

namespace gameserver::testing {
namespace {

// The program as a child process, its standard output on a pipe. Stopped by its own
// process id, never by name.
class Program {
public:
    explicit Program(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), FORTARA_GAMESERVER_PROGRAM);
        std::vector<char*> argv;
        // The pointers lead into the strings of arguments, so that vector must not change from
        // here until the spawn is done. The closing null pointer marks the end of the list.
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child has no use for the reading end. The parent in turn closes its copy of the
        // writing end below; otherwise the pipe would stay open after the child's exit and line()
        // would wait for its full timeout instead of seeing the end.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        // Reached with a live child when a test stops early at a failed ASSERT. After stopWith or
        // waitExit the id is -1 and there is nothing left to kill.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }

    // The next line of its standard output, or empty after the time.
    std::string line(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        // One deadline covers the whole line, so output that arrives in small pieces does not
        // extend the wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string first = buffer_.substr(0, end);
                // One read may bring several lines; what follows the newline stays for the next
                // call.
                buffer_.erase(0, end + 1);
                return first;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd poller{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&poller, 1, static_cast<int>(left.count())) <= 0) {
                return {};
            }
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            // The end of the output also gives an empty text. That is how a refused start shows up
            // quickly, without the timeout running out.
            if (n <= 0) {
                return {};
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Sends the signal and waits for the exit; the exit status, or -1 when it did not exit.
    int stopWith(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The child has been collected and the system may reuse its id, so the destructor must not
        // signal it any more.
        pid_ = -1;
        // A death by the signal itself counts as -1, so a status of 0 means that the program
        // handled the signal and left on its own.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Sends nothing and has no time limit, so it fits runs that are expected to end by themselves.
    int waitExit() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
    // The unnamed stream is closed at the end of this statement, so the text is on disk before a
    // program is started on the file.
    std::ofstream(path) << text;
    return path;
}

TEST(GameServerProgram, StartsOnAFreePortAnswersALogInAndStopsOnTheSignal) {
    const std::string accounts =
        writeFile("gameserver-accounts.json", R"([{"token": "tok-carol", "uid": "1003", "name": "Carol"}])");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Port 0 lets the system pick a free port, so parallel runs do not collide.
        Program program({"--port", "0", "--accounts", accounts, "--quiet"});
        const std::string ready = program.line();
        const std::string prefix = "listening on 127.0.0.1:";
        ASSERT_EQ(ready.rfind(prefix, 0), 0u) << ready;
        const int port = std::stoi(ready.substr(prefix.size()));
        ASSERT_GT(port, 0);
        {
            // The scope closes the client's connection before the signal is sent.
            RawPeer peer(static_cast<std::uint16_t>(port));
            const auto answer = peer.loginFacebook("tok-carol");
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(answer->data->GetUtfString("key_user_uid"), "1003");
            EXPECT_EQ(answer->userName, "Carol");
        }
        EXPECT_EQ(program.stopWith(signal), 0);
    }
}

TEST(GameServerProgram, ABadAccountsFileStopsItBeforeItListens) {
    // The entry has a token but neither uid nor name.
    const std::string accounts = writeFile("gameserver-bad-accounts.json", R"([{"token": "tok-x"}])");
    Program program({"--port", "0", "--accounts", accounts, "--quiet"});
    EXPECT_EQ(program.line(), "");
    EXPECT_EQ(program.waitExit(), 1);
}

// Claims the daily gift as a guest of the program; whether it was granted.
bool claimGift(Program& program) {
    // Reads the ready line, which comes once per start, so this can be called one time for each
    // Program.
    const std::string ready = program.line();
    const std::string prefix = "listening on 127.0.0.1:";
    if (ready.rfind(prefix, 0) != 0) {
        ADD_FAILURE() << ready;
        return false;
    }
    RawPeer peer(static_cast<std::uint16_t>(std::stoi(ready.substr(prefix.size()))));
    if (!peer.loginGuest("giftee")) {
        ADD_FAILURE() << "no log-in";
        return false;
    }
    auto params = Sfs2X::SFSObject::NewInstance();
    params->PutUtfString("k_a", "c_dg_g_r");
    peer.send(request("c_dg", params));
    const auto answer = peer.receiveAs<P::ExtensionResponseMessage>();
    if (!answer || answer->command != "c_dg") {
        ADD_FAILURE() << "no daily-gift answer";
        return false;
    }
    return answer->params->GetBool("key_is_success");
}

TEST(GameServerProgram, ItServesTheLobbyAndKeepsDailyGiftsInTheStateFileAcrossARestart) {
    const std::string state = ::testing::TempDir() + "gameserver-state-" + std::to_string(getpid()) + ".json";
    std::remove(state.c_str());
    {
        // The scope makes sure that the first process is gone before the second opens the same
        // state file.
        Program program({"--port", "0", "--state", state, "--quiet"});
        EXPECT_TRUE(claimGift(program));
        EXPECT_EQ(program.stopWith(SIGTERM), 0);
    }
    Program program({"--port", "0", "--state", state, "--quiet"});
    // Same guest, same file, moments later: the claim can only be refused if the gift time was
    // read back from the file.
    EXPECT_FALSE(claimGift(program));
    EXPECT_EQ(program.stopWith(SIGTERM), 0);

    const std::string broken = writeFile("gameserver-bad-state.json", "{\"last_gift\": [");
    Program refused({"--port", "0", "--state", broken, "--quiet"});
    EXPECT_EQ(refused.line(), "");
    EXPECT_EQ(refused.waitExit(), 1);
    std::ifstream in(broken);
    // The refused start must not have rewritten the file, so that its content can still be
    // repaired by hand.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"last_gift\": [");
}

}  // namespace
}  // namespace gameserver::testing
