// One shell in flight, fired by a tank or a boss: its owner, side, power, damage, speed and id,
// its picture by power, and its own small explosion. The level keeps the list of bullets and
// steps them; a bullet is a child of the map.
//
// The bullet holds a counted reference to its owner until the bullet itself goes, so an owner
// the level has dropped (a destroyed tank) stays valid for every later use as killer, scale or
// owner test. Engine thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "constants/Direction.h"
#include "constants/Side.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "sprites/Explosion.h"
#include "sprites/Persistable.h"
#include "sprites/bullets/BulletType.h"
#include "sprites/bullets/MeetableBullets.h"
#include "sprites/map/ClassicGid.h"
#include "sprites/map/TileStrip.h"

namespace fortara {

class Enemy;
class Explosion;
class Level;
class RecordCheck;
class Player;
class Tank;

class ClassicTMXMap;

class Bullet final : public engine::Sprite, public Persistable {
public:
    // Drawing order on the map: tank bullets over the tanks, boss bullets under the boss.
    // Degrees of rotation per heading step: 0 up, 90 right, clockwise.
    static constexpr float kDegreesPerHeading = 90.f;
    static constexpr int kTankBulletZOrder = 10;
    static constexpr int kBossBulletZOrder = 7;
    // Boss bullet powers run 1 to 3; power 2 animates over 3 frames, the others over 2, one
    // pass in 0.2 s.
    static constexpr int kLowestBossPower = 1;
    static constexpr int kHighestBossPower = 3;
    static constexpr float kBossAnimationSeconds = 0.2f;
    // The bullet's explosion: small, 0.4 s, full size.
    static constexpr float kExplosionSeconds = 0.4f;
    // The muzzle: this far inside the owner's front edge, points before scaling.
    static constexpr float kMuzzleInset = 10.f;

    // A flying bullet of `owner` (counted) added to the level's map (when there is a level);
    // type 1 makes a boss bullet of `bossPower`, any other a tank bullet whose owner must be a
    // tank. Null when the sprite cannot be made.
    static Bullet* create(Level* level, engine::Node* owner, const engine::Vec2& position, Direction direction,
                          BulletType type, float damage, float speed, float rotationOffset, float bossPower);
    virtual bool initWithParams(Level* level, engine::Node* owner, const engine::Vec2& position, Direction direction,
                                float damage, float speed, float rotationOffset);
    // Power, picture, side and owner id from the tank; on the map at z 10.
    void initBulletTank(Tank* owner);
    // Power clamped to 1..3, its animation, the boss side; on the map at z 7.
    void initBulletBoss(engine::Node* owner, float power);
    // The rotation of the heading plus `offset`.
    void setupSprite(float offset);

    // From flying only: exploding, invisible itself, its small explosion shown as a child.
    void explode();
    // Hidden and dead: the level drops it at its next step.
    void destroy();
    // The box shrunk by 3 points a side.
    engine::Rect collisionBoundingBox() const;
    // The position moved back (from) or forward (to) along the heading by the owner's half
    // height less 10, scaled as the owner is; another heading leaves it.
    static engine::Vec2 convertFromNodePosition(const engine::Vec2& position, const engine::Node* owner,
                                                Direction direction);
    static engine::Vec2 convertToNodePosition(const engine::Vec2& position, const engine::Node* owner,
                                              Direction direction);

    virtual Level* getLevel() const { return level_; }
    virtual Direction getDirection() const { return direction_; }
    // The tank or boss that fired it; kept alive by the bullet.
    virtual engine::Node* getOwner() const { return owner_.get(); }
    virtual Side getSide() const { return side_; }
    virtual BulletType getBulletType() const { return type_; }
    virtual BulletState getState() const { return state_; }
    virtual void setState(BulletState state) { state_ = state; }
    virtual int getPower() const { return power_; }
    virtual void setPower(int power) { power_ = power; }
    virtual float getDamage() const { return damage_; }
    virtual void setDamage(float damage) { damage_ = damage; }
    virtual float getSpeed() const { return speed_; }
    virtual void setSpeed(float speed) { speed_ = speed; }
    virtual int getId() const { return id_; }
    virtual void setId(int id) { id_ = id; }
    virtual bool getCollideWithTile() const { return collideWithTile_; }
    virtual void setCollideWithTile(bool collide) { collideWithTile_ = collide; }
    virtual bool getCollideWithBullet() const { return collideWithBullet_; }
    virtual void setCollideWithBullet(bool collide) { collideWithBullet_ = collide; }
    virtual int getIdOwner() const { return idOwner_; }
    virtual void setIdOwner(int id) { idOwner_ = id; }
    // The explosion while exploding (a child); null otherwise.
    Explosion* getExplosion() const { return explosion_; }

    // What changes the box or the opacity is told to the level's bullet walk.
    void setPosition(const engine::Vec2& position) override;
    using engine::Node::setPosition;
    void setRotation(float degrees) override;
    void setScale(float scale) override;
    using engine::Node::setScale;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setAnchorPoint(const engine::Vec2& anchor) override;
    void setContentSize(const engine::Size& size) override;
    void setOpacity(std::uint8_t opacity) override;

    // the step

    using FrontTiles = TileStrip;

    // One level step: moves, explodes at the field's edge, then meets tiles, other bullets,
    // players' tanks, enemies, kamikaze tanks and the base, in that order. Run by the level,
    // never scheduled.
    // Online each hit is resolved and reported by one client; the others hide, stop, dim or
    // let the bullet fly on until the report arrives.
    void update(float dt) override;
    // Exploding, its explosion still showing: a step would leave it as it is. Inline, read
    // from the bullet's first line and its explosion's flag, as the level's walk asks it of
    // every bullet.
    bool waitsOnExplosion() const {
        return state_ == BulletState::Exploding && explosion_ != nullptr && !explosion_->getExploded();
    }
    // The tiles the bullet can hit from where it is: four across its heading, two for a small
    // bullet (scale exactly 0.5); the list stops at the first tile outside the map.
    FrontTiles getFrontTiles() const;
    // Scale of a bullet fired by a shrunk tank.
    static constexpr float kSmallBulletScale = 0.5f;

    // The bullet record ("a0" to "b2"); its position is written moved back to where it was
    // fired from, and read moved forward again.
    nlohmann::json save() const override;
    // Refuses a record that does not fit (one warning line naming the key) and changes nothing.
    bool load(const nlohmann::json& record) override;
    // Whether a bullet record fits: every key present with its type, side, heading, state and
    // kind in range, the numbers finite.
    static bool checkRecord(const nlohmann::json& record, RecordCheck& check);

    // The picture digit of a tank bullet of that power: 0 to 4, 1 to 9, 2 to 14, 3 beyond.
    static int tankPictureDigit(int power);
    // The picture of a tank bullet of that power, "bullet-tank-<digit>.png".
    static const std::string& tankPicture(int power);
    // A boss bullet's power from the given one: truncated, then kept within 1..3.
    static int bossPower(float power);

protected:
    Bullet() = default;

private:
    // The steps' phases; each leaves the bullet as the rule says and answers nothing.
    void move(float dt);
    bool isOffField() const;
    // The cells of the front strip, inside the map or not, into `cells`; answers how many.
    std::size_t stripCells(const ClassicTMXMap& map, std::array<GameCell, TileStrip::kMostTiles>& cells) const;
    // The same from the bullet's cell.
    std::size_t stripCellsAt(const GameCell& at, std::array<GameCell, TileStrip::kMostTiles>& cells) const;
    // That strip as a line of cells: its first, whether it runs along the row (else up the
    // column), how many; none without a heading.
    struct Strip {
        GameCell first;
        bool alongRow = true;
        std::size_t count = 0;
    };
    Strip stripAt(const GameCell& at) const;
    // Those cells up to the first outside the map; answers how many.
    std::size_t frontCells(const ClassicTMXMap& map, std::array<GameCell, TileStrip::kMostTiles>& cells) const;
    void hitTiles();
    void hitTilesOnline(const FrontTiles& tiles, bool playerSide);
    // The step's box by its edges, taken once: each test against a target's box below gives
    // the battlefield's strict rectangle test's answer.
    using Edges = MeetableBullets::Edges;
    void meetBullets(const Edges& own);
    // This bullet and `other` have met: both explode offline; answers whether the walk ends.
    bool meetBullet(Bullet* other, bool online);
    // Players' tanks; `anyMode` applies the single-player rule online too (a boss's strongest
    // bullet).
    void hitPlayers(const Edges& own, bool anyMode);
    void hitEnemies(const Edges& own);
    // A player's bullet on the boss: the hit applied by the boss, the bullet exploding.
    void hitBoss(const engine::Rect& box);
    // The pickup a carrier drops on its hit, put on the field; announced when `announce`.
    void dropBonusOf(Enemy* enemy, bool announce);
    // Kamikaze tanks under a player's bullet blow up, and so does the bullet.
    void hitBoomTanks(const Edges& own);
    void hitCastle(const Edges& own);
    // Online: whether the local user fired this bullet.
    bool isLocalOwners() const;
    Tank* ownerTank() const;

    static engine::Vec2 moved(const engine::Vec2& position, const engine::Node* owner, Direction direction,
                              float sign);
    void addToMap(int zOrder);
    // Tells the level's bullet walk that the box or the opacity may have changed.
    void meetChanged();

    friend class MeetableBullets;

    // What the level's walks read of every bullet each step, kept on one cache line: most
    // bullets of a full field only wait on their explosion, and the rest of the object is
    // read for the flying ones alone.
    alignas(64) BulletState state_ = BulletState::Dead;
    Side side_ = Side::Player;
    // The sprite's own opacity, copied by `setOpacity` (the only way it changes).
    std::uint8_t opacity_ = 255;
    Explosion* explosion_ = nullptr;
    Level* level_ = nullptr;
    // The entry of the level's bullet walk, as its lists last sorted it.
    std::int32_t meetSlot_ = -1;
    bool meetsAsPlayer_ = false;

    Direction direction_ = Direction::None;
    engine::RefPtr<engine::Node> owner_;
    // The owner as a tank and as a player (null when it is none), taken with it: every
    // player's bullet asks each step.
    Tank* ownerTank_ = nullptr;
    Player* ownerPlayer_ = nullptr;
    BulletType type_ = BulletType::Tank;
    int power_ = 0;
    float damage_ = 0.f;
    float speed_ = 0.f;
    int id_ = 0;
    bool collideWithTile_ = false;
    bool collideWithBullet_ = false;
    int idOwner_ = 0;
    // The heading's cosine and sine for the rotation they were taken at (its bits, so that -0
    // and 0 stay apart): a bullet keeps its rotation, so the step takes them once.
    bool turnTaken_ = false;
    std::uint32_t turnsAt_ = 0;
    double cosine_ = 1.0;
    double sine_ = 0.0;
    // The front strip last found with nothing to hit, and what it was found under.
    struct EmptyStrip {
        bool taken = false;
        GameCell at;
        std::uint64_t tilesVersion = 0;
        Direction direction = Direction::None;
        bool small = false;
    };
    EmptyStrip emptyStrip_;
};

}  // namespace fortara
