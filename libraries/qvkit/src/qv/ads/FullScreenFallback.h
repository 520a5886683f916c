// What the two multi full-screen forms share: their children in priority order, the show that
// falls back from one child to the next, and the relay that hands the shown child's result to the
// form once. The form owns it through a shared pointer; the relays on the children hold it weakly,
// so a relay that outlives the form, or whose form goes while it reports, touches nothing gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv {
namespace ads {
namespace detail {

// Ad: IInterstitialAd or IRewardedVideo; Result: the arguments of its result callback.
template <typename Ad, typename... Result>
class FullScreenFallback : public std::enable_shared_from_this<FullScreenFallback<Ad, Result...>> {
public:
    // The form's own report: setDone or setResult.
    using Report = std::function<void(Result...)>;

    explicit FullScreenFallback(Report report) : report_(std::move(report)) {}

    void addItem(const std::shared_ptr<Ad>& child) { children_.push_back(child); }

    // True at the first child that is loaded.
    bool isLoaded() const {
        for (const auto& child : children_) {
            if (child->isLoaded()) {
                return true;
            }
        }
        return false;
    }

    // Every child that is not loaded is asked to load, in order.
    void load() {
        const auto children = children_;
        for (const auto& child : children) {
            if (!child->isLoaded()) {
                child->load();
            }
        }
    }

    // The first child that shows is the one on screen; every unloaded child is asked to load.
    // While an ad of the kind is on screen no child is asked to show: its relay would take the
    // place of the one that ad's end must reach. When none shows, no relay is left behind.
    bool show(bool kindOnScreen) {
        if (children_.empty()) {
            return false;
        }
        // A callback may add a child while they are walked.
        const auto children = children_;
        if (kindOnScreen) {
            load();
            return false;
        }
        const std::uint64_t showing = ++showing_;
        for (const auto& child : children) {
            child->setResultCallback(Relay{this->weak_from_this(), showing});
        }
        bool shown = false;
        for (const auto& child : children) {
            if (!shown && child->show()) {
                shown = true;
            } else if (!child->isLoaded()) {
                child->load();
            }
        }
        if (!shown) {
            cutRelays(showing);
        }
        return shown;
    }

    // Hands the callback to every current child; no copy is kept for later ones.
    void setOnClickedCallback(const typename Ad::ClickedCallback& callback) {
        const auto children = children_;
        for (const auto& child : children) {
            child->setOnClickedCallback(callback);
        }
    }

    // For the form's destructor, while the form is whole: takes every relay of the form off the
    // children (and nothing anyone else set), so no later result reaches it.
    void detach() {
        report_ = nullptr;
        ++showing_;
        const auto children = children_;
        for (const auto& child : children) {
            if (ownRelay(child->getResultCallback()) != nullptr) {
                child->setResultCallback(nullptr);
            }
        }
    }

private:
    struct Relay {
        std::weak_ptr<FullScreenFallback> fallback;
        // The show that set it; a relay of an earlier show reaches nobody.
        std::uint64_t showing;

        void operator()(Result... result) const {
            const auto self = fallback.lock();
            if (!self || showing != self->showing_) {
                return;
            }
            // A second child reporting while the form reports reaches nobody.
            ++self->showing_;
            const Report report = self->report_;
            if (report) {
                report(result...);
            }
            // Only this show's relays: the form's callback may already have shown the next ad.
            self->cutRelays(showing);
        }
    };

    // The callback as a relay of this form; null when it is anything else.
    const Relay* ownRelay(const typename Ad::ResultCallback& callback) const {
        const Relay* relay = callback.template target<Relay>();
        return relay != nullptr && relay->fallback.lock().get() == this ? relay : nullptr;
    }

    void cutRelays(std::uint64_t showing) {
        const auto children = children_;
        for (const auto& child : children) {
            const Relay* relay = ownRelay(child->getResultCallback());
            if (relay != nullptr && relay->showing == showing) {
                child->setResultCallback(nullptr);
            }
        }
    }

    Report report_;
    std::vector<std::shared_ptr<Ad>> children_;
    // Counts the shows that set relays.
    std::uint64_t showing_ = 0;
};

}  // namespace detail
}  // namespace ads
}  // namespace qv
