// What the host reads of the running game for the command mode: the nodes on show, by name,
// layout member or title, and the state report (screen, dialogs, named nodes and their texts,
// balances, stage, the battle's controls and tanks, the app's lifecycle). Reads only; engine
// thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

namespace fortara {
class Game;
class GameLayer;
}  // namespace fortara

namespace host {

// Walks the running scene depth first (a node's own parts, then its children, in order),
// offering each node that is running and visible with all its parents; stops when the visitor
// answers false.
void forEachShownNode(const std::function<bool(engine::Node*)>& visit);

// The class of the object with its namespaces ("fortara::MenuLayer"), and without ("MenuLayer").
std::string fullClassName(const engine::Ref* object);
std::string className(const engine::Ref* object);

// The nodes on show whose name, layout member or button title is NAME, in walk order.
std::vector<engine::Node*> findShownNodes(const std::string& name);

// The battle screen on show and its game (the field), null when none.
fortara::GameLayer* shownBattleLayer();
fortara::Game* runningBattle();

// The centre of the node's content, and the content's size, in design points.
engine::Vec2 centreOf(const engine::Node* node);
engine::Size sizeOf(const engine::Node* node);

// The state report (see README.md beside this file).
nlohmann::json describeState();

}  // namespace host
