// The play-field's small pictures: bullets, pickups, the base, explosions, the shield, the
// battle screen's game-over banner and auto-play box, and the tiled ground backgrounds.
#pragma once

#include <vector>

#include "BattlefieldArt.h"

namespace sheets {

class FieldArt {
public:
    using Family = BattlefieldArt::Family;

    // "shield-1" to "-6": a ring of dashes turned a step each frame, the sixth meeting the first.
    static void shield(const Family& family, int first, int last, std::vector<Frame>& out);
    // "bullet-tank-0" to "-3", drawn flying up (the engine turns them), brighter with power.
    static void tankBullets(const Family& family, int first, int last, std::vector<Frame>& out);
    // "bullet-boss-1-1/2", "-2-1/2/3", "-3-1/2": pulsing shells, hotter with power.
    static void bossBullets(const Family& family, int first, int last, std::vector<Frame>& out);
    // The eleven pickups.
    static void bonuses(const Family& family, int first, int last, std::vector<Frame>& out);
    // The boosters' pickups drawn again at the family's size, named "big-" and the pickup's name.
    static void bigBonuses(const Family& family, int first, int last, std::vector<Frame>& out);
    // The base's emblem and its rubble.
    static void castle(const Family& family, int first, int last, std::vector<Frame>& out);
    // "explosion-1" to "-9": a fireball growing, then smoke fading.
    static void explosions(const Family& family, int first, int last, std::vector<Frame>& out);
    // "hit-point-explode-1" to "-3": a wrecked turret's flickering fire.
    static void wreckFire(const Family& family, int first, int last, std::vector<Frame>& out);
    static void gameOver(const Family& family, int first, int last, std::vector<Frame>& out);
    // "check.png" and "uncheck.png".
    static void checkBoxes(const Family& family, int first, int last, std::vector<Frame>& out);
    // "auto/background.jpg" (grass) and "auto/background-desert.jpg": opaque, seamless tiles.
    static void backgrounds(const Family& family, int first, int last, std::vector<Frame>& out);
};

}  // namespace sheets
