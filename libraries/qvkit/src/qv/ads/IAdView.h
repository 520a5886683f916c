// A banner or native ad placed on screen. Network plug-ins implement it; the null and multi forms
// of this library do too. Views are shared between owners, so they travel in shared pointers.
//
// Geometry of every view, per axis, in screen pixels: position = top-left + anchor x size,
// computed in float and truncated toward zero; anchor (0, 0) puts the position at the top-left
// corner. Called on the Android UI thread; callbacks run on the thread that delivers the event.
#pragma once

#include <functional>
#include <utility>

namespace qv {
namespace ads {

class IAdView {
public:
    // True when an ad was loaded.
    using LoadCallback = std::function<void(bool loaded)>;
    using ClickedCallback = std::function<void()>;

    IAdView() = default;
    IAdView(const IAdView&) = delete;
    IAdView& operator=(const IAdView&) = delete;
    virtual ~IAdView() = default;

    // loading

    // An ad is loaded into the view.
    virtual bool isLoaded() const = 0;
    // Starts loading; the outcome arrives through the load callback.
    virtual void load() = 0;

    // geometry

    // The anchor point (x, y) as fractions of the view's size.
    virtual std::pair<float, float> getAnchor() const = 0;
    // Moves the anchor, keeping the anchored point where it is.
    virtual void setAnchor(float x, float y) = 0;
    // The anchored point (x, y).
    virtual std::pair<int, int> getPosition() const = 0;
    // Places the anchored point.
    virtual void setPosition(int x, int y) = 0;
    // (width, height).
    virtual std::pair<int, int> getSize() const = 0;
    // Resizes, keeping the anchored point where it is.
    virtual void setSize(int width, int height) = 0;

    virtual void setVisible(bool visible) = 0;
    virtual void setOnClickedCallback(const ClickedCallback& callback);

    // Replaces the load callback; an empty one drops it.
    void setLoadCallback(const LoadCallback& callback);
    // Lets a multi view tell its own load callback from one someone else set.
    const LoadCallback& getLoadCallback() const { return loadCallback_; }
    // Runs the load callback with the result, if one is set.
    void setLoadResult(bool loaded);
    // Runs the click callback, if one is set.
    void performClick();

private:
    LoadCallback loadCallback_;
    ClickedCallback clickedCallback_;
};

}  // namespace ads
}  // namespace qv
