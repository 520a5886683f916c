// Short floating texts (toasts) over everything, dialogs included: one live popup per tag, a
// new one of the same tag replacing the old at once. Each popup pops in, drifts up, fades out
// and removes itself after 2.65 s. Its actions run on an anchor node of its tag that is never
// in a scene, so a dialog pausing the scene does not stop them. Engine thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

namespace engine {
class Node;
}  // namespace engine

namespace fortara {

class MultilingualText;

class PopupManager {
public:
    // The popup's look and timing.
    static constexpr float kFontSize = 12.f;
    static constexpr float kPopInSeconds = 0.15f;
    static constexpr float kDriftSeconds = 2.f;
    static constexpr float kDriftPoints = 20.f;
    static constexpr float kFadeOutSeconds = 0.5f;

    // Made on first use, destroyed at exit.
    static PopupManager& getInstance();

    // Shows the key's text at the position (in the running scene) under the tag.
    void addPopupText(const std::string& tag, const std::string& key, const engine::Vec2& position);
    void addPopupText(const std::string& tag, const std::string& key,
                      const std::vector<std::string>& arguments, const engine::Vec2& position);

    // The popup shown last under the tag (it may have removed itself already), or none.
    MultilingualText* getPopupText(const std::string& tag) const;

private:
    PopupManager() = default;
    engine::Node* anchorFor(const std::string& tag);

    std::map<std::string, engine::RefPtr<engine::Node>> anchors_;
    std::map<std::string, engine::RefPtr<MultilingualText>> popups_;
};

}  // namespace fortara
