/*
 * Keeps a player's crates in slots and shows one of them as a widget with a countdown. Three saved
 * JSON lists hold the state: crate records, key counts and a slot table; a change reads a whole
 * list, edits it and writes it back. The unlock state is not saved but worked out from the stored
 * start and the clock. A slot widget reloads its record in updateUI, so setUnlockState has to save
 * before it refreshes. The countdown timer drives the text and, at its end, another updateUI and
 * the state callback.
 */
#include "sprites/CrateItem.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <type_traits>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "Utils.h"
#include "constants/Crates.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "managers/Breadcrumb.h"
#include "managers/Preferences.h"
#include "qv/core/StringUtils.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiButtonLoader.h"
#include "qv/stagekit/UiTextLoader.h"
#include "qv/stagekit/UiWidgetCallback.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "services/ServiceLocator.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

using Json = nlohmann::json;

// Crate kinds with keys: bronze to platinum; the free crate takes none.
constexpr std::size_t kKeyedKinds = 5;
// An empty slot's picture tint: a dark green that reads as "nothing here".
const engine::Color3B kEmptySlotColour(0, 50, 0);
// The countdown ticks once a second, the resolution of its text.
constexpr float kCountdownInterval = 1.0f;

qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

std::int64_t typeNumber(CrateType type) { return static_cast<std::int64_t>(type); }

// The wall clock of the engine's seam in whole seconds since the epoch.
std::int64_t nowSeconds() { return engine::Clock::get().wallClockMicros() / 1'000'000; }

// One slot's five fields, as the static operations read them.
struct Record {
    // Brace lists such as recordJson({type, true, 0, 0, slot}) fill these fields by position.
    // numKey and slot are both unsigned 64-bit numbers, so swapping them would compile and store
    // the key count as the slot.
    CrateType type = CrateType::None;
    bool collected = false;
    std::int64_t unlockStart = 0;
    std::uint64_t numKey = 0;
    std::uint64_t slot = 0;
};

// nlohmann's objects keep their keys sorted, "a0" to "a4".
Json recordJson(const Record& r) {
    // numKey and slot must stay unsigned: the readers accept "a3" and "a4" only as unsigned JSON
    // numbers, and a signed source would make a record that was never written out as text fail its
    // own check.
    return {{"a0", typeNumber(r.type)},
            {"a1", r.collected},
            {"a2", r.unlockStart},
            {"a3", r.numKey},
            {"a4", r.slot}};
}

std::optional<std::uint64_t> usableSlot(const Json& record) {
    if (!record.is_object()) {
        return std::nullopt;
    }
    const auto it = record.find("a4");
    // The parser holds a whole number without a minus sign as unsigned, so this test turns away
    // -1, 1.0 and "1" alike before the range is looked at.
    if (it == record.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() >= CrateItem::kSlotCount) {
        return std::nullopt;
    }
    return it->get<std::uint64_t>();
}

// None is the highest accepted number and counts as usable here, so a caller that needs a real
// crate must test for it, as readRecord does.
std::optional<CrateType> usableType(const Json& record) {
    const auto it = record.find("a0");
    if (it == record.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    const std::int64_t kind = it->get<std::int64_t>();
    // An unsigned JSON number may lie beyond the signed range, so it is compared in its own type;
    // only a signed one needs the test below zero.
    if (it->is_number_unsigned() ? it->get<std::uint64_t>() > typeNumber(CrateType::None)
                                 : (kind < 0 || kind > typeNumber(CrateType::None))) {
        return std::nullopt;
    }
    return static_cast<CrateType>(kind);
}

// The record as it stands, or none when a key is missing or of another type, or the kind or
// the slot is out of range.
std::optional<Record> parseRecord(const Json& json) {
    // The slot is read first because usableSlot also refuses anything that is not an object, so
    // the searches below run on a real object.
    const std::optional<std::uint64_t> slot = usableSlot(json);
    if (!slot) {
        return std::nullopt;
    }
    const std::optional<CrateType> type = usableType(json);
    const auto a1 = json.find("a1");
    const auto a2 = json.find("a2");
    const auto a3 = json.find("a3");
    // An unsigned "a2" above 2^63 - 1 would turn negative when read as signed, so
    // 9223372036854775808 is refused and 9223372036854775807 passes. A negative start is accepted
    // as it stands.
    if (!type || a1 == json.end() || !a1->is_boolean() || a2 == json.end() || !a2->is_number_integer() ||
        (a2->is_number_unsigned() && a2->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) ||
        a3 == json.end() || !a3->is_number_unsigned()) {
        return std::nullopt;
    }
    return Record{*type, a1->get<bool>(), a2->get<std::int64_t>(), a3->get<std::uint64_t>(), *slot};
}

// A record that does not parse counts as the empty slot of its slot index (it keeps a kind it
// can name, else the first-run empty slot's bronze); none when even the slot is unusable.
std::optional<Record> readRecord(const Json& json) {
    if (std::optional<Record> parsed = parseRecord(json)) {
        return parsed;
    }
    const std::optional<std::uint64_t> slot = usableSlot(json);
    if (!slot) {
        logger().error("crates: a record without a usable slot is skipped: %s", json.dump().c_str());
        return std::nullopt;
    }
    logger().error("crates: a damaged record counts as an empty slot: %s", json.dump().c_str());
    const std::optional<CrateType> type = usableType(json);
    Record empty;
    // A record with a valid silver-like kind but no "a3" keeps that kind and comes out
    // uncollected, with start 0 and no keys; kind None becomes Bronze.
    empty.type = type && *type != CrateType::None ? *type : CrateType::Bronze;
    empty.slot = *slot;
    return empty;
}

// A saved list of five, or the item's first-run value when the text is anything else.
Json readList(const std::string& text, const char* what, const std::string& fallback) {
    // With exceptions turned off a failed parse gives a discarded value, which is no array. Broken
    // text, an object and a list of four therefore all end at the fallback below.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_array() && parsed.size() == CrateItem::kSlotCount) {
        return parsed;
    }
    logger().error("crates: the %s item is not a list of five, read as its first-run value: %s", what,
                   text.c_str());
    return Json::parse(fallback, nullptr, false);
}

Json readCrates() {
    return readList(qv::get<saved::Crates>(), "crate", CrateItem::createDefaultDataCrates());
}
// readList measures this list against kSlotCount although its entries stand for kinds, so
// kSlotCount and kKeyedKinds have to stay equal.
Json readKeys() {
    return readList(qv::get<saved::CrateKeys>(), "key count", CrateItem::createDefaultDataCrateKeys());
}
Json readSlots() {
    return readList(qv::get<saved::CrateSlots>(), "slot table", CrateItem::createDefaultDataOccupiedSlots());
}

// The first entry of the list whose slot is `slot`, or the end.
Json::iterator findSlot(Json& crates, std::uint64_t slot) {
    // A record is found by its own slot number, not by its position, because saving moves it to
    // the end of the list. The iterator is good only until the list is next changed.
    for (auto it = crates.begin(); it != crates.end(); ++it) {
        const std::optional<Record> record = readRecord(*it);
        if (record && record->slot == slot) {
            return it;
        }
    }
    return crates.end();
}

std::vector<Record> readRecords() {
    std::vector<Record> records;
    for (const Json& entry : readCrates()) {
        // Damaged records come through as empty slots, but one without a usable slot is dropped,
        // so the counts built on this can cover fewer than five records.
        if (std::optional<Record> record = readRecord(entry)) {
            records.push_back(*record);
        }
    }
    return records;
}

// A kind's unlock time; 0 for a kind the table lacks (an empty slot), so nothing raises.
std::int64_t unlockSecondsOf(CrateType type) {
    const auto it = CrateUnlockSeconds.find(type);
    return it != CrateUnlockSeconds.end() ? static_cast<std::int64_t>(it->second) : 0;
}

// a - b, held at the ends of the 64-bit range: an edited start may lie anywhere in it.
std::int64_t saturatedDifference(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    // The subtraction can overflow upwards only when b is negative and downwards only when it is
    // positive, so the sign of b picks the end. 1700000000 minus the lowest 64-bit value gives the
    // highest one.
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

// Seconds until the crate is ready, in 64 bits: epoch seconds pass 2^31 in 2038.
std::int64_t secondsLeft(CrateType type, std::int64_t unlockStart) {
    // The unlock time minus the time elapsed: for 3600 seconds, a start 600 seconds ago leaves
    // 3000, and a start 100 seconds ahead of the clock leaves 3700. Once the crate is ready the
    // result is zero or negative.
    return saturatedDifference(unlockSecondsOf(type), saturatedDifference(nowSeconds(), unlockStart));
}

UnlockState unlockStateOf(CrateType type, std::int64_t unlockStart) {
    if (type == CrateType::None) {
        return UnlockState::NoCrate;
    }
    // A start of 0 is reserved for "not begun", so code that stores a real start must not use it.
    if (unlockStart == 0) {
        return UnlockState::Locked;
    }
    // Reaching the unlock time exactly is enough: with 3600 seconds, 3599 elapsed is still
    // Unlocking and 3600 is Ready.
    return saturatedDifference(nowSeconds(), unlockStart) >= unlockSecondsOf(type) ? UnlockState::Ready
                                                                                     : UnlockState::Unlocking;
}

// Both returns must deduce one type, so the fallback has to be of exactly the table's value type.
// That is why callers pass 0u or a std::string_view instead of 0 or a plain literal.
template <typename Table, typename Fallback>
auto lookup(const Table& table, CrateType type, Fallback fallback) {
    const auto it = table.find(type);
    if (it == table.end()) {
        logger().error("crates: no table entry for crate kind %d", static_cast<int>(type));
        return fallback;
    }
    return it->second;
}

std::string rangeText(const CrateAmountRange& range) { return qv::core::format("%d-%d", range.first, range.second); }

}  // namespace

// creation

CrateItem* CrateItem::createNode() {
    // The loaders are registered before the layout is read, since the reader is built on this
    // library. The crate's own loader goes through create(), so a crate from the layout gets the
    // same initial values as any other.
    auto* library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    library->registerNodeLoader("UIButton", qv::UiButtonLoader::loader());
    library->registerNodeLoader("UIText", qv::UiTextLoader::loader());
    library->registerNodeLoader(MultilingualButton::kClassName, MultilingualButton::createLoader());
    library->registerNodeLoader(MultilingualText::kClassName, MultilingualText::createLoader());
    library->registerNodeLoader(kClassName, qv::GenericLoader<CrateItem, qv::UiWidgetLoader>::create(
                                                [] { return CrateItem::create(); }));
    auto* reader = engine::LayoutReader::create(library);
    engine::Node* root = reader->readNodeGraphFromFile(kLayoutFile);
    // The cast also gives null when the root itself is null, so both failures end in the one error
    // line and a null result.
    auto* crate = dynamic_cast<CrateItem*>(root);
    if (!crate) {
        logger().error("crates: %s gave no crate", kLayoutFile);
    }
    return crate;
}

CrateItem* CrateItem::create() {
    auto* crate = new (std::nothrow) CrateItem();
    if (!crate) {
        return nullptr;
    }
    // The crate joins the autorelease pool only after both steps succeed, so a failed one can be
    // deleted directly here.
    if (!crate->init() || !crate->initWithParams()) {
        delete crate;
        return nullptr;
    }
    crate->autorelease();
    return crate;
}

CrateItem::~CrateItem() {
    selectedCrateCallback_ = nullptr;
    stateChangedCallback_ = nullptr;
}

bool CrateItem::initWithParams() {
    crateType_ = CrateType::None;
    // While the category is ForSale, updateUI does not touch the saved lists; only a crate of
    // category Slot reloads its record there.
    category_ = CrateCategory::ForSale;
    isCollected_ = false;
    timeStartUnlock_ = 0;
    numKey_ = 0;
    slotIndex_ = 0;
    countdown_ = 0;
    return true;
}

// first-run values

std::string CrateItem::createDefaultDataCrates() {
    Json crates = Json::array();
    for (std::uint64_t slot = 0; slot < kFreeSlot; ++slot) {
        // An empty slot is marked by the false collected flag, not by kind None, so it still has a
        // kind from which updateUI picks a picture.
        crates.push_back(recordJson({CrateType::Bronze, false, 0, 0, slot}));
    }
    // Ready is stored as a start just past the epoch: now minus it always exceeds the unlock time.
    const std::int64_t ready = static_cast<std::int64_t>(CrateUnlockSeconds.at(CrateType::Free)) + 1;
    crates.push_back(recordJson({CrateType::Free, true, ready, 0, kFreeSlot}));
    return crates.dump();
}

std::string CrateItem::createDefaultDataCrateKeys() {
    return Json(std::vector<std::uint64_t>(kKeyedKinds, 0)).dump();
}

std::string CrateItem::createDefaultDataOccupiedSlots() {
    Json slots = Json::array();
    // This table marks an empty slot with None, while the crate list uses the collected flag.
    // Filling a slot means changing both, as collectBox does.
    for (int slot = 0; slot < kFreeSlot; ++slot) {
        slots.push_back(typeNumber(CrateType::None));
    }
    slots.push_back(typeNumber(CrateType::Free));
    return slots.dump();
}

// slots and keys

int CrateItem::getAvailableSlotIndex() {
    const Json slots = readSlots();
    // The lowest empty index wins: a table of Bronze, None, Bronze, None, Free gives 1. A full
    // table gives -1.
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const Json& entry = slots[slot];
        // An entry that names no kind reads as empty.
        const bool empty = !entry.is_number_integer() || entry.get<std::int64_t>() == typeNumber(CrateType::None) ||
                           entry.get<std::int64_t>() < 0 || entry.get<std::int64_t>() > typeNumber(CrateType::None);
        if (empty) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

void CrateItem::updateOccupiedSlot(int slot, CrateType type) {
    FORTARA_BREADCRUMB();
    if (slot < 0 || static_cast<std::size_t>(slot) >= kSlotCount) {
        logger().error("crates: no slot %d to mark", slot);
        return;
    }
    Json slots = readSlots();
    // The check above and the fixed length from readList keep the index inside the list; past the
    // end, this operator would grow the array with nulls instead of failing.
    slots[static_cast<std::size_t>(slot)] = typeNumber(type);
    qv::set<saved::CrateSlots>(slots.dump());
}

bool CrateItem::collectBox(CrateType type) {
    FORTARA_BREADCRUMB();
    if (type == CrateType::None || typeNumber(type) < 0 || typeNumber(type) > typeNumber(CrateType::None)) {
        logger().error("crates: no crate of kind %d to collect", static_cast<int>(type));
        return false;
    }
    Json crates = readCrates();
    // The free crate goes to its own slot whatever the table says about it; the other kinds need
    // an empty slot and fail when there is none.
    const int target = type == CrateType::Free ? kFreeSlot : getAvailableSlotIndex();
    if (target < 0) {
        return false;
    }
    const auto found = findSlot(crates, static_cast<std::uint64_t>(target));
    // Leaving here comes before either write, so the crate list and the slot table stay as they
    // were.
    if (found == crates.end()) {
        return false;
    }
    crates.erase(found);
    // A start of 0 makes the new crate Locked. The record goes to the end: filling slot 1 in a
    // list ordered 0, 1, 2, 3, 4 leaves 0, 2, 3, 4, 1.
    crates.push_back(recordJson({type, true, 0, 0, static_cast<std::uint64_t>(target)}));
    qv::set<saved::Crates>(crates.dump());
    updateOccupiedSlot(target, type);
    return true;
}

bool CrateItem::collectFreeBox() { return true; }

void CrateItem::setCrateKey(CrateType type, std::int64_t delta) {
    FORTARA_BREADCRUMB();
    const std::int64_t kind = typeNumber(type);
    if (kind < 0 || static_cast<std::size_t>(kind) >= kKeyedKinds) {
        logger().error("crates: crate kind %d takes no keys", static_cast<int>(kind));
        return;
    }
    Json keys = readKeys();
    // This is a reference into the list, so assigning the result below changes what is written
    // back. An entry that is no unsigned number counts as zero keys.
    Json& entry = keys[static_cast<std::size_t>(kind)];
    const std::uint64_t count = entry.is_number_unsigned() ? entry.get<std::uint64_t>() : 0;
    // Signed arithmetic: a key taken from none must not wrap to 2^64 - 1 keys.
    if (delta < 0 && count < static_cast<std::uint64_t>(-(delta + 1)) + 1) {
        logger().error("crates: %llu keys of kind %d cannot lose %lld", static_cast<unsigned long long>(count),
                       static_cast<int>(kind), static_cast<long long>(-delta));
        return;
    }
    // Five keys with a delta of -3 leave 5 - 3 = 2; the check above guarantees that this
    // subtraction does not go below zero.
    const std::uint64_t result = delta < 0 ? count - (static_cast<std::uint64_t>(-(delta + 1)) + 1)
                                           : count + static_cast<std::uint64_t>(delta);
    entry = result;
    qv::set<saved::CrateKeys>(keys.dump());
}

std::size_t CrateItem::getCrateKey(CrateType type) {
    const std::int64_t kind = typeNumber(type);
    if (kind < 0 || static_cast<std::size_t>(kind) >= kKeyedKinds) {
        // Asking about a kind that takes no keys is answered with 0 and no error line, whereas
        // changing its count is logged.
        return 0;
    }
    const Json keys = readKeys();
    const Json& entry = keys[static_cast<std::size_t>(kind)];
    return entry.is_number_unsigned() ? static_cast<std::size_t>(entry.get<std::uint64_t>()) : 0;
}

std::vector<CrateType> CrateItem::getUnlockingBoxes() {
    FORTARA_BREADCRUMB();
    std::vector<CrateType> unlocking;
    for (const Record& record : readRecords()) {
        // The result has one entry for each unlocking record, so two Bronze crates unlocking
        // together give Bronze twice.
        if (unlockStateOf(record.type, record.unlockStart) == UnlockState::Unlocking) {
            unlocking.push_back(record.type);
        }
    }
    return unlocking;
}

std::size_t CrateItem::countBoxState(UnlockState state) {
    FORTARA_BREADCRUMB();
    std::size_t count = 0;
    for (const Record& record : readRecords()) {
        // Only the kind and the start decide here, not the collected flag, so an empty slot with a
        // kind and start 0 counts as Locked.
        count += unlockStateOf(record.type, record.unlockStart) == state ? 1 : 0;
    }
    return count;
}

std::size_t CrateItem::countCollectedBox() {
    FORTARA_BREADCRUMB();
    std::size_t count = 0;
    for (const Record& record : readRecords()) {
        count += record.collected ? 1 : 0;
    }
    return count;
}

// the record

Json CrateItem::save() const {
    FORTARA_BREADCRUMB();
    return recordJson({crateType_, isCollected_, timeStartUnlock_, numKey_, slotIndex_});
}

bool CrateItem::load(const Json& record) {
    FORTARA_BREADCRUMB();
    engine::log("load: %s", record.dump().c_str());
    // The record is parsed into a local first, so a refused one leaves each member untouched.
    // Unlike readRecord, this does not turn a damaged record into an empty slot;
    // loadFromPreference does that for its caller.
    const std::optional<Record> parsed = parseRecord(record);
    if (!parsed) {
        logger().error("crates: a damaged record is not loaded: %s", record.dump().c_str());
        return false;
    }
    crateType_ = parsed->type;
    isCollected_ = parsed->collected;
    timeStartUnlock_ = parsed->unlockStart;
    numKey_ = parsed->numKey;
    slotIndex_ = parsed->slot;
    return true;
}

// layout hooks

void CrateItem::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}

bool CrateItem::onAssignCCBMemberVariable(engine::Ref* target, const char* memberName, engine::Node* node) {
    if (target != this) {
        return false;
    }
    // A node of the wrong kind leaves the member null, with the assertion line.
    auto bind = [&](auto*& member, const char* name) {
        if (std::strcmp(memberName, name) != 0) {
            return false;
        }
        // decltype(member) is a reference to a pointer, so the reference is stripped to get the
        // pointer type the cast needs.
        member = dynamic_cast<std::remove_reference_t<decltype(member)>>(node);
        if (!member) {
            FORTARA_CRASH_ERROR_LINE();
            logger().error("crates: the member %s is of the wrong kind", name);
        }
        // A matching name counts as handled even when the cast failed, so the chain of bind calls
        // below stops at it.
        return true;
    };
    return bind(textStatus_, "textStatus") || bind(buttonCrate_, "buttonCrate") || bind(spriteType_, "spriteType");
}

engine::SEL_MenuHandler CrateItem::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    if (target != this || std::strcmp(selectorName, "onItemPressed") != 0) {
        return nullptr;
    }
    // The press handler is handed to UiWidgetCallback rather than returned; the selector given
    // back is only DummyRef's function, and it does not lead to onItemPressed.
    qv::detail::UiWidgetCallback::getInstance().setActiveClickCallback(
        [this](engine::Ref* sender) { onItemPressed(sender); });
    return static_cast<engine::SEL_MenuHandler>(&qv::detail::DummyRef::dummyFunction);
}

engine::SEL_CCControlHandler CrateItem::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

// the slot

void CrateItem::loadFromPreference() {
    FORTARA_BREADCRUMB();
    Json crates = readCrates();
    const auto found = findSlot(crates, slotIndex_);
    // With no record for this slot the members keep their current values.
    if (found == crates.end()) {
        return;
    }
    if (!load(*found)) {
        // A damaged record is this slot's empty slot.
        if (const std::optional<Record> empty = readRecord(*found)) {
            crateType_ = empty->type;
            isCollected_ = false;
            timeStartUnlock_ = 0;
            numKey_ = 0;
        }
    }
}

void CrateItem::saveToPreference() {
    FORTARA_BREADCRUMB();
    Json crates = readCrates();
    // The old record has to go before the new one is appended, as findSlot returns the first match
    // and would otherwise keep finding the old one.
    const auto found = findSlot(crates, slotIndex_);
    if (found != crates.end()) {
        crates.erase(found);
    }
    crates.push_back(save());
    qv::set<saved::Crates>(crates.dump());
}

UnlockState CrateItem::getUnlockState() const {
    FORTARA_BREADCRUMB();
    // The clock is read on each call, so a crate passes from Unlocking to Ready without anything
    // being written.
    return unlockStateOf(crateType_, timeStartUnlock_);
}

void CrateItem::setUnlockState(UnlockState state) {
    FORTARA_BREADCRUMB();
    switch (state) {
        case UnlockState::Ready:
            // The extra second keeps the start away from 0 even for a kind without an unlock time,
            // where it becomes 1; a 0 would read as Locked. For 3600 seconds the start is 3601,
            // long past by the present clock.
            timeStartUnlock_ = unlockSecondsOf(crateType_) + 1;
            unschedule(kUnlockTimerKey);
            break;
        case UnlockState::Unlocking:
            // The timer is not started here: updateUI at the end finds the state Unlocking and
            // calls updateUnlockTime.
            timeStartUnlock_ = nowSeconds();
            break;
        case UnlockState::Locked:
            // The slot empties; its record keeps the kind.
            isCollected_ = false;
            timeStartUnlock_ = 0;
            break;
        case UnlockState::NoCrate:
            break;
    }
    // Held by the crate for the call, so a callback that drops the widget leaves it alive.
    engine::RefPtr<CrateItem> self(this);
    if (stateChangedCallback_) {
        // The call runs on a copy, so a callback that replaces stateChangedCallback_ does not
        // destroy the function being executed.
        StateChangedCallback callback = stateChangedCallback_;
        callback(this, state);
    }
    // Saving must come before updateUI, which for a slot reloads the stored record and would
    // overwrite the new start with the old one. The callback above has already run, so it sees the
    // saved lists without this change.
    saveToPreference();
    updateUI();
}

void CrateItem::startUnlocking() {
    // Only a Locked crate starts, so a second call during an unlock does not reset its start.
    if (getUnlockState() == UnlockState::Locked) {
        setUnlockState(UnlockState::Unlocking);
    }
}

void CrateItem::unlock() {
    updateOccupiedSlot(static_cast<int>(slotIndex_), CrateType::None);
    if (getUnlockState() == UnlockState::Ready) {
        setUnlockState(UnlockState::Locked);
    }
}

void CrateItem::updateUI() {
    FORTARA_BREADCRUMB();
    if (category_ == CrateCategory::Slot) {
        // The stored record is the authority for a slot: values changed in the members but not
        // saved are lost here.
        loadFromPreference();
        if (isCollected_) {
            if (spriteType_) {
                spriteType_->setColor(engine::Color3B::WHITE);
            }
            setEnabled(true);
            if (textStatus_) {
                textStatus_->setVisible(true);
            }
            switch (getUnlockState()) {
                case UnlockState::Locked:
                    if (textStatus_) {
                        textStatus_->setKey(kLockedStatusKey);
                    }
                    break;
                case UnlockState::Unlocking:
                    // Besides working out the remaining time this makes sure that the timer is
                    // scheduled; the status text itself is set on the next tick.
                    updateUnlockTime();
                    break;
                case UnlockState::Ready:
                    if (textStatus_) {
                        textStatus_->setKey(kOpenStatusKey);
                    }
                    break;
                case UnlockState::NoCrate:
                    if (textStatus_) {
                        textStatus_->setString("");
                    }
                    break;
            }
        } else {
            if (spriteType_) {
                spriteType_->setColor(kEmptySlotColour);
            }
            // An empty slot does not react to taps.
            setEnabled(false);
            if (textStatus_) {
                textStatus_->setVisible(false);
            }
        }
    }
    // The picture is chosen outside the slot branch, so crates of other categories get one as
    // well, from the kind they currently hold.
    if (spriteType_) {
        spriteType_->setSpriteFrame(std::string(lookup(CrateImages, crateType_, std::string_view("crate-free.png"))));
    }
}

void CrateItem::updateUnlockTime() {
    if (getUnlockState() == UnlockState::Unlocking) {
        // Worked out in 64 bits, then narrowed; a start set far ahead (a clock set back) is held
        // at the counter's range.
        const std::int64_t left = secondsLeft(crateType_, timeStartUnlock_);
        // A remainder of 3000000000 seconds is held at 2147483647, and a negative one becomes 0,
        // so the narrowing cannot change the sign.
        countdown_ = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(left, 0, std::numeric_limits<std::int32_t>::max()));
    } else {
        countdown_ = -1;
    }
    // The engine keeps one timer per key: a running one stays and counts from the new value.
    schedule([this](float) { tickCountdown(); }, kCountdownInterval, kUnlockTimerKey);
}

void CrateItem::tickCountdown() {
    // A scheduler callback: nothing may leave it.
    try {
        // The value is shown before it is lowered. From 3 the ticks show 3, 2 and 1, and the third
        // brings the counter to 0 and goes on to the finish below, three seconds after the start.
        const std::int32_t shown = countdown_;
        countdown_ = shown - 1;
        if (textStatus_) {
            textStatus_->setString(Utils::createTimeString(shown));
        }
        if (countdown_ > 0) {
            return;
        }
        countdown_ = 0;
        // Keeps the crate alive to the end of the block, because the callback may release the last
        // other reference to it.
        engine::RefPtr<CrateItem> self(this);
        updateUI();
        unschedule(kUnlockTimerKey);
        if (stateChangedCallback_) {
            StateChangedCallback callback = stateChangedCallback_;
            callback(this, UnlockState::Ready);
        }
    } catch (const std::exception& e) {
        logger().error("crates: the countdown failed: %s", e.what());
    } catch (...) {
        logger().error("crates: the countdown failed");
    }
}

// texts and prices

std::string CrateItem::getKeyName() const { return std::string(lookup(CrateSceneKeys, crateType_, std::string_view())); }

std::string CrateItem::getContentBooster() const {
    return rangeText(lookup(CrateBoosterContent, crateType_, CrateAmountRange{0, 0}));
}

std::string CrateItem::getContentDollar() const {
    CrateAmountRange range = lookup(CrateDollarContent, crateType_, CrateAmountRange{0, 0});
    if (crateType_ == CrateType::Free) {
        // The free crate's rare ten-times draw.
        range.second *= 10;
    }
    return rangeText(range);
}

std::string CrateItem::getContentCoin() const {
    return rangeText(lookup(CrateCoinContent, crateType_, CrateAmountRange{0, 0}));
}

// A kind without a price gives 0 and an error line, so a caller cannot tell it from a price of 0
// by the number alone.
int CrateItem::getBuyCostDollar() const { return static_cast<int>(lookup(CrateDollarCost, crateType_, 0u)); }

int CrateItem::getBuyCostCoin() const { return static_cast<int>(lookup(CrateCoinCost, crateType_, 0u)); }

std::int64_t CrateItem::getRemainTimeUnlock() const {
    // -1 means that no unlock is running. The state and the seconds each read the clock, so if a
    // second passes between them the last moment can give 0.
    if (unlockStateOf(crateType_, timeStartUnlock_) != UnlockState::Unlocking) {
        return -1;
    }
    return secondsLeft(crateType_, timeStartUnlock_);
}

void CrateItem::onItemPressed(engine::Ref*) {
    FORTARA_BREADCRUMB();
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        audio->playSoundEffect(SoundEffect::Steel);
    }
    engine::RefPtr<CrateItem> self(this);
    if (selectedCrateCallback_) {
        // As in setUnlockState, a copy is called, so the callback may replace or clear
        // selectedCrateCallback_ while it runs.
        SelectedCrateCallback callback = selectedCrateCallback_;
        callback(this);
    }
}

}  // namespace fortara
