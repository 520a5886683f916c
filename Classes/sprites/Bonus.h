// A bonus pickup: a small flashing picture a player's tank collects by driving over it. The same
// class carries a bonus kind to the player's tank for boosters and chosen bonuses.
#pragma once

#include <cstddef>

#include "constants/BonusType.h"
#include "engine/scene/Sprite.h"
#include "sprites/Persistable.h"

namespace fortara {

class RecordCheck;

class Bonus final : public engine::Sprite, public Persistable {
public:
    // Kinds run from 0 to this less one.
    static constexpr std::size_t kKindCount = 11;
    // How long the picture stays shown or hidden while flashing, seconds.
    static constexpr float kFlashSeconds = 0.2f;

    // Inactive, showing the kind's picture; none when the sprite cannot be made.
    static Bonus* create(BonusType type);
    // The sheet frame of a kind; empty for a value that is no kind.
    static const char* pictureOf(BonusType type);

    // Sets the kind and its picture.
    virtual bool init(BonusType type);
    virtual BonusType getType() const { return type_; }
    virtual bool getActive() const { return active_; }
    virtual void setActive(bool active) { active_ = active; }

    // {"type", "x", "y", "active"}. A record that does not fit (an unknown kind, a coordinate
    // that is no number, an active flag that is no truth value) is refused and changes nothing.
    bool load(const nlohmann::json& record) override;
    nlohmann::json save() const override;
    // Whether a pickup record fits: the four keys, a kind 0 to 10, finite coordinates.
    static bool checkRecord(const nlohmann::json& record, RecordCheck& check);

    // Shows the kind's picture.
    void setupSprite();
    // Toggles the visibility every kFlashSeconds while active; the first tick after the pickup
    // is no longer active ends the flashing and keeps the visibility it had.
    void flash();

protected:
    Bonus() = default;

private:
    void flashTick();

    BonusType type_ = BonusType::Grenade;
    bool active_ = false;
};

}  // namespace fortara
