// Hands links to the desktop's opener (xdg-open) as an argument vector, never through a shell.
// Only web links and the app-link schemes the game uses are handed on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class UrlOpener {
public:
    // Longer links are refused; no link the game builds comes close.
    static constexpr std::size_t kMaxUrlLength = 2048;

    // Whether the link has an accepted scheme ("http", "https", "fb", "twitter", "market", in any
    // case) followed by ':' and a non-empty rest, and holds no blank or control character.
    static bool isAllowed(const std::string& url);
    // Starts the opener with {"xdg-open", url}; true when it was started. A refused link or a
    // failed start logs one line and gives false.
    static bool open(const std::string& url);

    // Test control: while set, open() calls this with the argument vector instead of starting a
    // process, and returns what it returns. Pass an empty function to start processes again.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    static void setLauncherForTesting(Launcher launcher);
};

}  // namespace engine
