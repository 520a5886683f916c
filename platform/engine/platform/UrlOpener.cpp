/*
 * Checks a link and passes it as a single argument to an external opener process. After the
 * length, character and scheme tests, either the installed replacement launcher or a newly spawned
 * process receives the argument vector. The caller does not wait for that process: a detached
 * thread collects its exit status. A mutex guards the replacement launcher, which is the only
 * state kept between calls.
 */
#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"

extern char** environ;

namespace engine {

namespace {

// Web pages, plus the app links of the store page and the two social apps the game opens.
constexpr const char* kAllowedSchemes[] = {"http", "https", "fb", "twitter", "market"};

std::mutex& launcherMutex() {
    static std::mutex m;
    return m;
}

UrlOpener::Launcher& installedLauncher() {
    static UrlOpener::Launcher launcher;
    return launcher;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool spawnOpener(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // The pointers refer to argv's own strings, so argv must stay unchanged until the spawn
        // call returns.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    // The opener has no business reading the game's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // Searches PATH for the program and reports failure through its return value, not errno.
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        logError("cannot start %s: %s", args[0], std::strerror(error));
        return false;
    }
    // Reap the opener when it ends so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

bool UrlOpener::isAllowed(const std::string& url) {
    if (url.empty() || url.size() > kMaxUrlLength) {
        return false;
    }
    for (const char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and be refused below; as
        // unsigned they pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon + 1 == url.size()) {
        return false;
    }
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        scheme += lower(url[i]);
    }
    for (const char* allowed : kAllowedSchemes) {
        if (scheme == allowed) {
            // A web link must name a host.
            if (scheme == "http" || scheme == "https") {
                return url.compare(colon, 3, "://") == 0 && url.size() > colon + 3 && url[colon + 3] != '/';
            }
            return true;
        }
    }
    return false;
}

bool UrlOpener::open(const std::string& url) {
    if (!isAllowed(url)) {
        logError("openURL refused a link that is not an accepted web or app link");
        return false;
    }
    const std::vector<std::string> argv = {"xdg-open", url};
    Launcher launcher;
    {
        // Copied under the lock but called after its release, so a launcher may itself call
        // setLauncherForTesting without deadlock.
        std::lock_guard<std::mutex> lock(launcherMutex());
        launcher = installedLauncher();
    }
    return launcher ? launcher(argv) : spawnOpener(argv);
}

void UrlOpener::setLauncherForTesting(Launcher launcher) {
    std::lock_guard<std::mutex> lock(launcherMutex());
    installedLauncher() = std::move(launcher);
}

}  // namespace engine
