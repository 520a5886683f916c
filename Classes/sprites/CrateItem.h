// A crate slot: the saved record of one of the player's five slots and the tappable crate of the
// crate screen, with its picture, status line and countdown. Three saved items hold the crates
// (46), the key counts by crate kind (47) and the slot table (48), each a compact JSON array;
// every operation reads them afresh, so a change on one screen is seen at once by every other.
//
// Unlocking follows the wall clock of the engine's clock seam in whole seconds: the countdown
// is only a display, so a crate goes on unlocking while the game is closed. "Ready" is stored as
// an unlock start of the kind's unlock seconds plus 1, a moment just after the epoch.
//
// The saved items may have been edited by hand: nothing here throws on them. An item that is
// not a list of five reads as its first-run value; a record that does not parse counts as an
// empty slot. Engine thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "constants/BonusType.h"
#include "constants/CrateType.h"
#include "engine/layout/LayoutInterfaces.h"
#include "engine/ui/Widget.h"
#include "sprites/Persistable.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
}
}  // namespace engine

namespace fortara {

class MultilingualText;

// Computed from a record and the clock, never stored.
enum class UnlockState : std::int32_t {
    Locked = 0,
    Unlocking = 1,
    Ready = 2,
    NoCrate = 3,
};

enum class CrateCategory : std::int32_t {
    // Offered for sale on the crate screen.
    ForSale = 0,
    // One of the player's five slots.
    Slot = 1,
};

class CrateItem : public engine::ui::Widget,
                  public Persistable,
                  public engine::NodeLoaderListener,
                  public engine::MemberVariableAssigner,
                  public engine::SelectorResolver {
public:
    using SelectedCrateCallback = std::function<void(CrateItem*)>;
    using StateChangedCallback = std::function<void(CrateItem*, UnlockState)>;

    static constexpr const char* kClassName = "CrateItem";
    static constexpr const char* kLayoutFile = "interfaces/CrateItem.ccbi";
    // The countdown timer's key on the crate.
    static constexpr const char* kUnlockTimerKey = "key_update_crate_unlock_time";
    static constexpr const char* kLockedStatusKey = "crate_status_locked_key";
    static constexpr const char* kOpenStatusKey = "crate_status_open_key";
    // The free crate always stands in the last slot.
    static constexpr int kFreeSlot = 4;
    static constexpr std::size_t kSlotCount = 5;

    // creation

    // The widget read from its layout file; none when the file cannot be read or its root is
    // not a crate.
    static CrateItem* createNode();
    // A crate without layout members; none when it cannot be made.
    static CrateItem* create();

    // first-run values of the three saved items

    // Five records, slots 0 to 4 in slot order: empty bronze slots 0 to 3, and in slot 4 the
    // free crate, collected and ready.
    static std::string createDefaultDataCrates();
    // No key of any kind: five zeros, by crate kind 0 to 4.
    static std::string createDefaultDataCrateKeys();
    // Slots 0 to 3 empty (6), slot 4 the free crate (5).
    static std::string createDefaultDataOccupiedSlots();

    // the slots and the keys (each reads its saved item afresh)

    // The first slot whose table entry is empty, or -1.
    static int getAvailableSlotIndex();
    static void updateOccupiedSlot(int slot, CrateType type);
    // Puts a new, locked crate into a slot: slot 4 for the free crate, else the first empty
    // one. False, with nothing written, when there is no such slot.
    static bool collectBox(CrateType type);
    // The free crate needs no collecting: true, with no effect.
    static bool collectFreeBox();
    // Adds `delta` (callers pass 1 and -1) to the kind's key count; a count that would fall
    // below 0 is left as it is, with one error line.
    static void setCrateKey(CrateType type, std::int64_t delta);
    // 0 for the free crate, whatever the item holds.
    static std::size_t getCrateKey(CrateType type);
    // The kind of every unlocking crate, in the crate list's order.
    static std::vector<CrateType> getUnlockingBoxes();
    // How many records are in `state` (the records of empty slots count as locked).
    static std::size_t countBoxState(UnlockState state);
    // How many records hold a crate.
    static std::size_t countCollectedBox();

    ~CrateItem() override;

    // record fields

    virtual CrateType getCrateType() const { return crateType_; }
    virtual void setCrateType(CrateType type) { crateType_ = type; }
    virtual CrateCategory getCrateCategory() const { return category_; }
    virtual void setCrateCategory(CrateCategory category) { category_ = category; }
    // Plain storage for the crate screen and the opening dialog.
    virtual std::int32_t getBoosterChanceMin() const { return boosterChanceMin_; }
    virtual void setBoosterChanceMin(std::int32_t value) { boosterChanceMin_ = value; }
    virtual std::int32_t getBoosterChanceMax() const { return boosterChanceMax_; }
    virtual void setBoosterChanceMax(std::int32_t value) { boosterChanceMax_ = value; }
    virtual std::int32_t getDollarChanceMin() const { return dollarChanceMin_; }
    virtual void setDollarChanceMin(std::int32_t value) { dollarChanceMin_ = value; }
    virtual std::int32_t getDollarChanceMax() const { return dollarChanceMax_; }
    virtual void setDollarChanceMax(std::int32_t value) { dollarChanceMax_ = value; }
    virtual std::int32_t getCoinChanceMin() const { return coinChanceMin_; }
    virtual void setCoinChanceMin(std::int32_t value) { coinChanceMin_ = value; }
    virtual std::int32_t getCoinChanceMax() const { return coinChanceMax_; }
    virtual void setCoinChanceMax(std::int32_t value) { coinChanceMax_ = value; }
    virtual std::uint32_t getBoosterCount() const { return boosterCount_; }
    virtual void setBoosterCount(std::uint32_t value) { boosterCount_ = value; }
    virtual BonusType getBoosterType() const { return boosterType_; }
    virtual void setBoosterType(BonusType value) { boosterType_ = value; }
    virtual std::uint32_t getDollar() const { return dollar_; }
    virtual void setDollar(std::uint32_t value) { dollar_ = value; }
    virtual std::uint32_t getCoin() const { return coin_; }
    virtual void setCoin(std::uint32_t value) { coin_ = value; }
    virtual CrateType getKey() const { return key_; }
    virtual void setKey(CrateType value) { key_ = value; }
    virtual std::uint32_t getIndexTank() const { return indexTank_; }
    virtual void setIndexTank(std::uint32_t value) { indexTank_ = value; }
    // The record's own key count ("a3"); records written here carry 0.
    virtual std::size_t getNumKey() const { return numKey_; }
    virtual void setNumKey(std::size_t value) { numKey_ = value; }
    virtual bool getIsCollected() const { return isCollected_; }
    virtual void setIsCollected(bool value) { isCollected_ = value; }
    // Whole seconds since the Unix epoch; 0 when not started.
    virtual std::int64_t getTimeStartUnlock() const { return timeStartUnlock_; }
    virtual void setTimeStartUnlock(std::int64_t value) { timeStartUnlock_ = value; }
    virtual std::size_t getSlotIndex() const { return slotIndex_; }
    virtual void setSlotIndex(std::size_t value) { slotIndex_ = value; }
    virtual const SelectedCrateCallback& getSelectedCrateCallback() const { return selectedCrateCallback_; }
    virtual void setSelectedCrateCallback(const SelectedCrateCallback& callback) { selectedCrateCallback_ = callback; }
    virtual const StateChangedCallback& getStateChangedCallback() const { return stateChangedCallback_; }
    virtual void setStateChangedCallback(const StateChangedCallback& callback) { stateChangedCallback_ = callback; }

    // the record

    // {"a0": type, "a1": collected, "a2": unlock start, "a3": key count, "a4": slot}.
    nlohmann::json save() const override;
    // Takes the five fields; false, leaving the crate as it was, when a key is missing or of
    // another type, or the kind or slot is out of range.
    bool load(const nlohmann::json& record) override;

    // creation and layout-reader hooks

    virtual bool initWithParams();
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // the slot

    // Loads the first record of the crate list whose slot is this crate's; nothing when none.
    void loadFromPreference();
    // Replaces this slot's record in the crate list (the new one goes to the end).
    void saveToPreference();
    UnlockState getUnlockState() const;
    // Moves the crate to `state`, tells the state-changed callback, saves and redraws.
    void setUnlockState(UnlockState state);
    // Starts a locked crate's timer; nothing in any other state.
    void startUnlocking();
    // The crate is being opened: the slot is marked empty, a ready crate's record emptied.
    void unlock();
    void updateUI();
    // Starts (or, when it runs, re-aims) the one-second countdown of the status line.
    void updateUnlockTime();

    // texts and prices of the kind

    std::string getKeyName() const;
    std::string getContentBooster() const;
    std::string getContentDollar() const;
    std::string getContentCoin() const;
    int getBuyCostDollar() const;
    int getBuyCostCoin() const;
    // Seconds left while unlocking, else -1.
    std::int64_t getRemainTimeUnlock() const;

    // The tap on the crate: sound effect 8, then the selected-crate callback.
    void onItemPressed(engine::Ref* sender);

    std::string getDescription() const override { return kClassName; }

    // The countdown's current count (for tests and the crate screen).
    std::int32_t getCountdown() const { return countdown_; }

protected:
    CrateItem() = default;

private:
    void tickCountdown();

    CrateType crateType_ = CrateType::None;
    CrateCategory category_ = CrateCategory::ForSale;
    std::int32_t boosterChanceMin_ = 0;
    std::int32_t boosterChanceMax_ = 0;
    std::int32_t dollarChanceMin_ = 0;
    std::int32_t dollarChanceMax_ = 0;
    std::int32_t coinChanceMin_ = 0;
    std::int32_t coinChanceMax_ = 0;
    std::uint32_t boosterCount_ = 0;
    BonusType boosterType_ = BonusType::Grenade;
    std::uint32_t dollar_ = 0;
    std::uint32_t coin_ = 0;
    CrateType key_ = CrateType::None;
    std::uint32_t indexTank_ = 0;
    std::size_t numKey_ = 0;
    bool isCollected_ = false;
    std::int64_t timeStartUnlock_ = 0;
    std::size_t slotIndex_ = 0;
    SelectedCrateCallback selectedCrateCallback_;
    StateChangedCallback stateChangedCallback_;
    std::int32_t countdown_ = 0;

    // bound from the layout file; children of the crate
    MultilingualText* textStatus_ = nullptr;
    engine::ui::Button* buttonCrate_ = nullptr;
    engine::Sprite* spriteType_ = nullptr;
};

}  // namespace fortara
