/*
 * Looks a command up in the fixed list by its exact text, case included.
 */
#include "gameserver/zone/RelayCommands.h"

#include <algorithm>

namespace gameserver {

bool RelayCommands::contains(const std::string& command) {
    return std::any_of(kNames.begin(), kNames.end(), [&](const char* name) { return command == name; });
}

}  // namespace gameserver
