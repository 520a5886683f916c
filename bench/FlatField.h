// The level step's own work over flat arrays, as the floor the level step is measured against:
// the full field copied (untimed) into plain records (boxes, sides, headings, speeds, flags of
// tanks, bullets and the pickup; the 52 x 52 grid of tile kinds), then one step of the same
// work timed over them: every tank driven a step and stopped by the tiles in front of it and by
// the other tanks, every bullet moved, stopped at the field's edge, tested against the tiles
// in front of it (a brick is broken), against every hostile bullet, the tanks of the other
// side and the base, and the pickup against the players. Nothing is drawn, nothing allocated.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "FullField.h"
#include "sprites/map/ClassicTMXMap.h"

namespace fortara::bench {

class FlatField {
public:
    // The field as `level` has it now.
    void copy(Level& level, const FactoryBoss* factory) {
        bullets_.clear();
        tanks_.clear();
        ClassicTMXMap* map = level.getMap();
        for (std::size_t row = 0; row < kCells; ++row) {
            for (std::size_t column = 0; column < kCells; ++column) {
                const GameCell cell{static_cast<float>(column), static_cast<float>(row)};
                kinds_[row * kCells + column] =
                    map != nullptr ? static_cast<std::uint8_t>(map->whatTileIs(cell)) : 0;
            }
        }
        // The bullets in flight: the others only wait for their explosions to end.
        for (const Bullet* bullet : level.getBullets()) {
            if (bullet == nullptr || bullet->getState() != BulletState::Flying) {
                continue;
            }
            const engine::Rect box = bullet->getBoundingBox();
            const engine::Vec2 step = headingStep(bullet->getDirection());
            bullets_.push_back({box, step.x * bullet->getSpeed(), step.y * bullet->getSpeed(),
                                static_cast<int>(bullet->getDirection()), static_cast<int>(bullet->getSide()), true});
        }
        const auto addTank = [this](const Tank* tank) {
            if (tank != nullptr && tank->getStateLive() == TankState::Alive) {
                const engine::Vec2 step = headingStep(tank->getDirection());
                tanks_.push_back({tank->getBoundingBox(), step.x * static_cast<float>(tank->getMoveSpeed()),
                                  step.y * static_cast<float>(tank->getMoveSpeed()),
                                  static_cast<int>(tank->getDirection()), static_cast<int>(tank->getSide()), true});
            }
        };
        for (const Player* player : level.getPlayers()) {
            addTank(player);
        }
        players_ = tanks_.size();
        for (const Enemy* enemy : level.getEnemies()) {
            addTank(enemy);
        }
        for (const BoomTank* tank : level.getBoomTanks()) {
            addTank(tank);
        }
        // The boss and its turrets stand: boxes the bullets meet, driven by nothing here.
        if (factory != nullptr) {
            tanks_.push_back({factory->getBoundingBox(), 0.f, 0.f, 0, static_cast<int>(Side::Boss), true});
            for (const HitPointBoss* turret : factory->getHitPoints()) {
                tanks_.push_back({turret->getBoundingBox(), 0.f, 0.f, 0, static_cast<int>(Side::Boss), true});
            }
        }
        base_ = level.getCastle() != nullptr ? level.getCastle()->getBoundingBox() : engine::Rect();
        pickupActive_ = false;
        for (const Bonus* bonus : level.getBonuses()) {
            if (bonus != nullptr && bonus->getActive()) {
                pickup_ = bonus->getBoundingBox();
                pickupActive_ = true;
            }
        }
    }

    // One step of `dt` over the copy; answers a sum of what happened, so no work is left out.
    int step(float dt) {
        int events = 0;
        for (Record& tank : tanks_) {
            if (tank.dx == 0.f && tank.dy == 0.f) {
                continue;
            }
            engine::Rect moved = tank.box;
            moved.origin.x += tank.dx * dt;
            moved.origin.y += tank.dy * dt;
            bool blocked = stopsTank(frontKinds(moved, tank.heading));
            for (const Record& other : tanks_) {
                blocked = blocked || (&other != &tank && overlaps(moved, other.box));
            }
            if (!blocked) {
                tank.box = moved;
            }
            events += blocked ? 1 : 0;
        }
        for (Record& bullet : bullets_) {
            if (!bullet.live) {
                continue;
            }
            bullet.box.origin.x += bullet.dx * dt;
            bullet.box.origin.y += bullet.dy * dt;
            const float x = bullet.box.getMidX();
            const float y = bullet.box.getMidY();
            if (x < 0.f || y < 0.f || x > Level::kViewportSize || y > Level::kViewportSize) {
                bullet.live = false;
            }
            events += hitTiles(bullet);
            const bool playerSide = bullet.side == static_cast<int>(Side::Player);
            for (Record& other : bullets_) {
                const bool hostile =
                    other.side != bullet.side && (playerSide || other.side == static_cast<int>(Side::Player));
                if (other.live && hostile && &other != &bullet && overlaps(bullet.box, other.box)) {
                    other.live = false;
                    bullet.live = false;
                    ++events;
                    break;
                }
            }
            for (const Record& tank : tanks_) {
                if (tank.side != bullet.side && overlaps(bullet.box, tank.box)) {
                    bullet.live = false;
                    ++events;
                    break;
                }
            }
            if (overlaps(bullet.box, base_)) {
                bullet.live = false;
                ++events;
            }
        }
        for (std::size_t i = 0; i < players_ && pickupActive_; ++i) {
            if (overlaps(tanks_[i].box, pickup_)) {
                pickupActive_ = false;
                ++events;
            }
        }
        return events;
    }

private:
    static constexpr std::size_t kCells = 52;

    struct Record {
        engine::Rect box;
        float dx;
        float dy;
        int heading;
        int side;
        bool live;
    };

    static engine::Vec2 headingStep(Direction heading) {
        switch (heading) {
            case Direction::Up: return {0.f, 1.f};
            case Direction::Right: return {1.f, 0.f};
            case Direction::Down: return {0.f, -1.f};
            case Direction::Left: return {-1.f, 0.f};
            default: return {0.f, 0.f};
        }
    }
    static bool overlaps(const engine::Rect& a, const engine::Rect& b) {
        return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
               b.getMinY() < a.getMaxY();
    }
    static bool stopsTank(const std::array<int, 4>& kinds) {
        for (int kind : kinds) {
            if (kind == static_cast<int>(TileType::Brick) || kind == static_cast<int>(TileType::Steel) ||
                kind == static_cast<int>(TileType::Water) || kind == static_cast<int>(TileType::SecondWall)) {
                return true;
            }
        }
        return false;
    }

    // The grid index of each of the four cells across the front edge of `box`; -1 off the grid.
    std::array<int, 4> frontCells(const engine::Rect& box, int heading) const {
        const float s = Level::kTileSize;
        const int left = static_cast<int>(box.getMinX() / s);
        const int bottom = static_cast<int>(box.getMinY() / s);
        const int right = static_cast<int>(box.getMaxX() / s);
        const int top = static_cast<int>(box.getMaxY() / s);
        std::array<int, 4> cells{};
        for (int i = 0; i < 4; ++i) {
            int column = left + i;
            int row = top;
            if (heading == static_cast<int>(Direction::Right) || heading == static_cast<int>(Direction::Left)) {
                column = heading == static_cast<int>(Direction::Right) ? right : left;
                row = bottom + i;
            } else if (heading == static_cast<int>(Direction::Down)) {
                row = bottom;
            }
            const bool inside = column >= 0 && row >= 0 && column < static_cast<int>(kCells) &&
                                row < static_cast<int>(kCells);
            cells[static_cast<std::size_t>(i)] = inside ? row * static_cast<int>(kCells) + column : -1;
        }
        return cells;
    }
    std::array<int, 4> frontKinds(const engine::Rect& box, int heading) const {
        std::array<int, 4> kinds{};
        const std::array<int, 4> cells = frontCells(box, heading);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            kinds[i] = cells[i] < 0 ? 0 : kinds_[static_cast<std::size_t>(cells[i])];
        }
        return kinds;
    }
    int hitTiles(Record& bullet) {
        int hits = 0;
        for (int cell : frontCells(bullet.box, bullet.heading)) {
            if (cell < 0) {
                continue;
            }
            std::uint8_t& kind = kinds_[static_cast<std::size_t>(cell)];
            if (kind == static_cast<std::uint8_t>(TileType::Brick) ||
                kind == static_cast<std::uint8_t>(TileType::SecondWall)) {
                kind = static_cast<std::uint8_t>(TileType::Empty);
                bullet.live = false;
                ++hits;
            } else if (kind == static_cast<std::uint8_t>(TileType::Steel)) {
                bullet.live = false;
                ++hits;
            }
        }
        return hits;
    }

    std::array<std::uint8_t, kCells * kCells> kinds_{};
    std::vector<Record> bullets_;
    std::vector<Record> tanks_;
    std::size_t players_ = 0;
    engine::Rect base_;
    engine::Rect pickup_;
    bool pickupActive_ = false;
};

}  // namespace fortara::bench
