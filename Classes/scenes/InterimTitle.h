// The translated title the interim screens show in their middle.
#pragma once

namespace engine {
class Node;
}

namespace fortara {

// Adds to the screen, at its centre, a translated text of the key; nothing when it cannot be made.
void addInterimTitle(engine::Node* screen, const char* key);

}  // namespace fortara
