#include "qv/ads/MediationManager.h"

#include <exception>
#include <mutex>
#include <utility>

#include "qv/core/Logger.h"

namespace qv {
namespace ads {

namespace {

enum class FlagChange { Keep, Clear, Set };

// Under the lock: holds the completion unless one of its kind is held. A start always holds
// something, so an empty completion becomes one that does nothing.
template <typename Completion>
bool hold(core::SpinLock& lock, Completion& held, bool& destroyed, Completion&& completion) {
    if (!completion) {
        completion = [](auto...) {};
    }
    std::lock_guard<core::SpinLock> guard(lock);
    if (held) {
        return false;
    }
    held = std::move(completion);
    destroyed = false;
    return true;
}

// Under the lock: moves the held completion into `taken` and applies the flag change, answering
// true; with none held, answers the flag and leaves `taken` empty.
template <typename Completion>
bool takeOut(core::SpinLock& lock, Completion& held, bool& destroyed, FlagChange change, Completion& taken) {
    std::lock_guard<core::SpinLock> guard(lock);
    if (!held) {
        return destroyed;
    }
    taken = std::move(held);
    held = nullptr;
    if (change != FlagChange::Keep) {
        destroyed = change == FlagChange::Set;
    }
    return true;
}

// Completions run inside destructors and bridge handlers: nothing they throw goes further.
template <typename Completion, typename... Args>
void run(const char* operation, const Completion& completion, Args... args) noexcept {
    if (!completion) {
        return;
    }
    try {
        completion(args...);
    } catch (const std::exception& e) {
        core::Logger::getSystemLogger().error("%s: the completion threw: %s", operation, e.what());
    } catch (...) {
        core::Logger::getSystemLogger().error("%s: the completion threw an unknown exception", operation);
    }
}

}  // namespace

MediationManager& MediationManager::getInstance() {
    static MediationManager* const instance = new MediationManager();
    return *instance;
}

bool MediationManager::startInterstitialAd(InterstitialCompletion completion) {
    return hold(lock_, interstitial_, interstitialDestroyed_, std::move(completion));
}

bool MediationManager::finishInterstitialAd() {
    InterstitialCompletion taken;
    const bool answer = takeOut(lock_, interstitial_, interstitialDestroyed_, FlagChange::Clear, taken);
    run(__PRETTY_FUNCTION__, taken);
    return answer;
}

bool MediationManager::setInterstitialAdDone() {
    InterstitialCompletion taken;
    const bool answer = takeOut(lock_, interstitial_, interstitialDestroyed_, FlagChange::Keep, taken);
    run(__PRETTY_FUNCTION__, taken);
    return answer;
}

bool MediationManager::destroyInterstitialAd() {
    InterstitialCompletion taken;
    const bool answer = takeOut(lock_, interstitial_, interstitialDestroyed_, FlagChange::Set, taken);
    run(__PRETTY_FUNCTION__, taken);
    return answer;
}

bool MediationManager::isShowingInterstitialAd() const {
    std::lock_guard<core::SpinLock> guard(lock_);
    return static_cast<bool>(interstitial_);
}

bool MediationManager::startRewardedVideo(RewardedCompletion completion) {
    return hold(lock_, rewarded_, rewardedDestroyed_, std::move(completion));
}

bool MediationManager::finishRewardedVideo(bool result) {
    RewardedCompletion taken;
    const bool answer = takeOut(lock_, rewarded_, rewardedDestroyed_, FlagChange::Clear, taken);
    run(__PRETTY_FUNCTION__, taken, result);
    return answer;
}

bool MediationManager::destroyRewardedVideo() {
    RewardedCompletion taken;
    const bool answer = takeOut(lock_, rewarded_, rewardedDestroyed_, FlagChange::Set, taken);
    run(__PRETTY_FUNCTION__, taken, false);
    return answer;
}

bool MediationManager::isShowingRewardedVideo() const {
    std::lock_guard<core::SpinLock> guard(lock_);
    return static_cast<bool>(rewarded_);
}

}  // namespace ads
}  // namespace qv
