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
