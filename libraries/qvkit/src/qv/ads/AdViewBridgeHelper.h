// A view that the Java side creates, places and keeps: every operation is a synchronous
// message under the view's tags (AdViewHelper), and only the anchor is kept here, so a move or
// resize on the Java side is seen at the next read. Positions and sizes travel as compact JSON
// objects in the Java side's screen pixels, converted by nobody here. A network's banner or
// native ad holds one and hands it its view operations; this object's own load and click
// callbacks are never run (the network ad runs its own). Used on the Android UI thread.
#pragma once

#include <string>
#include <utility>

#include "qv/ads/AdViewHelper.h"
#include "qv/ads/IAdView.h"
#include "qv/core/IMessageBridge.h"

namespace qv {
namespace ads {

class AdViewBridgeHelper : public IAdView {
public:
    // The bridge outlives this object.
    AdViewBridgeHelper(core::IMessageBridge& bridge, const AdViewHelper& helper);

    // Only the exact answer "true" means loaded.
    bool isLoaded() const override;
    // The outcome comes through the network ad's own event handlers.
    void load() override;

    std::pair<float, float> getAnchor() const override { return {anchorX_, anchorY_}; }
    // Asks the size and the corner, sends the moved corner, then keeps the anchor.
    void setAnchor(float x, float y) override;
    // Asks the size, then the corner.
    std::pair<int, int> getPosition() const override;
    // Asks the size, then sends the corner.
    void setPosition(int x, int y) override;
    // (width, height) as the Java side has it.
    std::pair<int, int> getSize() const override;
    // Asks the size and the corner, sends the moved corner, then the size.
    void setSize(int width, int height) override;
    void setVisible(bool visible) override;

    // The view's top-left corner as the Java side has it.
    std::pair<int, int> getPositionTopLeft() const;
    void setPositionTopLeft(int x, int y);

private:
    std::string send(const std::string& tag, const std::string& message, const char* operation) const;
    // The reply's two integer members; (0, 0), with one warning line naming the tag, for a
    // reply that is not an object with both as integers that fit an int.
    std::pair<int, int> readPair(const std::string& tag, const char* first, const char* second,
                                 const char* operation) const;

    core::IMessageBridge& bridge_;
    AdViewHelper helper_;
    float anchorX_ = 0.0F;
    float anchorY_ = 0.0F;
};

}  // namespace ads
}  // namespace qv
