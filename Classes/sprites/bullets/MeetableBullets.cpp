#include "sprites/bullets/MeetableBullets.h"

#include "sprites/bullets/Bullet.h"

namespace fortara {

void MeetableBullets::sort(const std::vector<Bullet*>& bullets) {
    players_.clear();
    others_.clear();
    for (Bullet* bullet : bullets) {
        if (bullet == nullptr || bullet->getOpacity() == 0) {
            continue;
        }
        const bool player = bullet->getSide() == Side::Player;
        std::vector<Entry>& list = player ? players_ : others_;
        bullet->meetSlot_ = static_cast<std::int32_t>(list.size());
        bullet->meetsAsPlayer_ = player;
        Entry entry;
        entry.bullet = bullet;
        list.push_back(entry);
    }
}

void MeetableBullets::clear() {
    players_.clear();
    others_.clear();
}

void MeetableBullets::refresh(Entry& entry) {
    if (entry.bullet != nullptr) {
        entry.box = Edges::of(entry.bullet->getBoundingBox());
        entry.opacity = entry.bullet->getOpacity();
        entry.stale = false;
    }
}

std::size_t MeetableBullets::firstMet(std::vector<Entry>& entries, std::size_t from, const Edges& own,
                                      const Bullet* self) {
    const std::size_t count = entries.size();
    for (std::size_t i = from; i < count; ++i) {
        if (entries[i].stale && entries[i].bullet != nullptr) {
            refresh(entries[i]);
        }
    }
    // Every test of the list in one pass without early outs: the compiler keeps it in
    // registers, and most bullets meet none.
    for (std::size_t i = from; i < count; ++i) {
        const Entry& entry = entries[i];
        if (own.overlaps(entry.box) & (entry.opacity != 0) & (entry.bullet != nullptr) & (entry.bullet != self)) {
            return i;
        }
    }
    return count;
}

MeetableBullets::Entry* MeetableBullets::entryOf(const Bullet& bullet) {
    // A slot left from another walk, or from before a new sort, names another bullet's entry.
    std::vector<Entry>& list = bullet.meetsAsPlayer_ ? players_ : others_;
    const std::int32_t slot = bullet.meetSlot_;
    if (slot < 0 || static_cast<std::size_t>(slot) >= list.size() ||
        list[static_cast<std::size_t>(slot)].bullet != &bullet) {
        return nullptr;
    }
    return &list[static_cast<std::size_t>(slot)];
}

void MeetableBullets::changed(const Bullet& bullet) {
    if (Entry* entry = entryOf(bullet)) {
        entry->stale = true;
    }
}

void MeetableBullets::drop(const Bullet& bullet) {
    if (Entry* entry = entryOf(bullet)) {
        entry->bullet = nullptr;
    }
}

}  // namespace fortara
