#include "sprites/bullets/MeetableBullets.h"

#include "sprites/bullets/Bullet.h"

namespace fortara {

void MeetableBullets::sort(const std::vector<Bullet*>& bullets) {
    players_.clear();
    others_.clear();
    for (Bullet* bullet : bullets) {
        // The bullet's first line only: most are exploding, see-through.
        if (bullet == nullptr || bullet->opacity_ == 0) {
            continue;
        }
        const bool player = bullet->side_ == Side::Player;
        List& list = player ? players_ : others_;
        bullet->meetSlot_ = static_cast<std::int32_t>(list.entries.size());
        bullet->meetsAsPlayer_ = player;
        list.stale.push_back(static_cast<std::uint32_t>(list.entries.size()));
        Entry entry;
        entry.bullet = bullet;
        list.entries.push_back(entry);
    }
}

void MeetableBullets::clear() {
    players_.clear();
    others_.clear();
}

void MeetableBullets::refresh(Entry& entry) {
    const Bullet* bullet = entry.bullet;
    entry.box = bullet != nullptr && bullet->opacity_ != 0 ? Edges::of(bullet->getBoundingBox()) : Edges::none();
    entry.stale = false;
}

std::size_t MeetableBullets::firstMet(bool playerSide, std::size_t from, const Edges& own, const Bullet* self) {
    List& list = hostileList(playerSide);
    std::vector<Entry>& entries = list.entries;
    // Every changed entry, also one before `from`: read early, it is marked again if it changes.
    for (const std::uint32_t slot : list.stale) {
        refresh(entries[slot]);
    }
    list.stale.clear();
    // Every test of the list in one pass without early outs: the compiler keeps it in
    // registers, and most bullets meet none.
    const std::size_t count = entries.size();
    for (std::size_t i = from; i < count; ++i) {
        const Entry& entry = entries[i];
        if (own.overlaps(entry.box) & (entry.bullet != self)) {
            return i;
        }
    }
    return count;
}

MeetableBullets::Entry* MeetableBullets::entryOf(const Bullet& bullet, List*& list) {
    // A slot left from another walk, or from before a new sort, names another bullet's entry.
    list = bullet.meetsAsPlayer_ ? &players_ : &others_;
    const std::int32_t slot = bullet.meetSlot_;
    if (slot < 0 || static_cast<std::size_t>(slot) >= list->entries.size() ||
        list->entries[static_cast<std::size_t>(slot)].bullet != &bullet) {
        return nullptr;
    }
    return &list->entries[static_cast<std::size_t>(slot)];
}

void MeetableBullets::drop(const Bullet& bullet) {
    List* list = nullptr;
    if (Entry* entry = entryOf(bullet, list)) {
        entry->bullet = nullptr;
        entry->box = Edges::none();
    }
}

}  // namespace fortara
