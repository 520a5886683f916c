// Several network interstitials in priority order, shown as one: a show falls back from each
// child to the next until one is on screen, and that child's end is the form's own.
#pragma once

#include <memory>

#include "qv/ads/IInterstitialAd.h"

namespace qv {
namespace ads {

namespace detail {
template <typename Ad, typename... Result>
class FullScreenFallback;
}  // namespace detail

class MultiInterstitialAd : public IInterstitialAd {
public:
    MultiInterstitialAd();
    // Takes its relays off the children, then asks the guard to deliver what it holds.
    ~MultiInterstitialAd() override;

    // Appends a child; the first added is tried first. A child may sit in several forms.
    void addItem(const std::shared_ptr<IInterstitialAd>& item);

    // True at the first loaded child; false with none.
    bool isLoaded() const override;
    // Asks every child that is not loaded to load.
    void load() override;
    // Gives every child the form's relay as its result callback and shows the first child that
    // will; every unloaded child is asked to load. False, asking no child to show, while an
    // interstitial is on screen or when none shows; then no relay is left behind and the form's
    // result callback does not run.
    bool show() override;
    // Hands the callback to the current children; children added later do not get it.
    void setOnClickedCallback(const ClickedCallback& callback) override;

private:
    std::shared_ptr<detail::FullScreenFallback<IInterstitialAd>> fallback_;
};

}  // namespace ads
}  // namespace qv
