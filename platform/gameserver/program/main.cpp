// fortara-gameserver: the stand-in game server as a program, for playing two desktop hosts
// against each other and for tests of the program itself.
//
//   fortara-gameserver [--port N] [--accounts FILE] [--state FILE] [--quiet]
//
// Listens on 127.0.0.1 (port 9933 unless told; 0 picks a free one). Prints one line
// "listening on 127.0.0.1:<port>" on standard output once ready, and stops cleanly on SIGINT
// or SIGTERM. Without --accounts every social log-in is refused; guests can always play.
// The lobby's commands are served; with --state the daily-gift times are kept in that file
// across restarts (a file that cannot be read stops the program and is left as it is).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "fortara/BuildSettings.h"
#include "gameserver/AccountsFile.h"
#include "gameserver/GameServer.h"
#include "gameserver/lobby/LobbyExtension.h"

namespace {

void usage() {
    std::cerr << "usage: fortara-gameserver [--port N] [--accounts FILE] [--state FILE] [--quiet]\n";
}

bool parsePort(const char* text, std::uint16_t& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    gameserver::GameServerConfig config;
    config.address = fortara::settings::FORTARA_GAME_SERVER_HOST;
    config.port = static_cast<std::uint16_t>(fortara::settings::FORTARA_GAME_SERVER_PORT);
    std::string accountsPath;
    gameserver::LobbyConfig lobbyConfig;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            if (!parsePort(argv[++i], config.port)) {
                std::cerr << "fortara-gameserver: bad port " << argv[i] << "\n";
                return 2;
            }
        } else if (argument == "--accounts" && i + 1 < argc) {
            accountsPath = argv[++i];
        } else if (argument == "--state" && i + 1 < argc) {
            lobbyConfig.statePath = argv[++i];
        } else if (argument == "--quiet") {
            config.quiet = true;
        } else {
            usage();
            return 2;
        }
    }
    if (!accountsPath.empty()) {
        gameserver::AccountsFile accounts;
        std::string reason;
        if (!accounts.load(accountsPath, reason)) {
            std::cerr << "fortara-gameserver: " << reason << "\n";
            return 1;
        }
        config.verifier = accounts.verifier();
    }

    // Blocked before the network thread starts, so it inherits the mask and only sigwait
    // below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    gameserver::GameServer server(config);
    std::string error;
    if (!gameserver::LobbyExtension::install(server, lobbyConfig, &error)) {
        std::cerr << "fortara-gameserver: " << error << "\n";
        return 1;
    }
    if (!server.start(&error)) {
        std::cerr << "fortara-gameserver: " << error << "\n";
        return 1;
    }
    std::cout << "listening on " << config.address << ":" << server.port() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    std::cout << "stopped on " << (received == SIGINT ? "SIGINT" : "SIGTERM") << std::endl;
    return 0;
}
