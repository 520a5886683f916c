// The bosses as large shapes of their kind, their turrets as separate pictures: the tank boss
// (body with three tread frames, long-barrelled turret), the factory (core, guns, door and gun
// sockets), the helicopter (rotor and gun pod), the train (cars, track, guns) and the marine
// boss (ship, guns, rocket marker, its dive, the launcher's rocket and the rocket's blast).
// Guns hang below their anchor, pointing down the map at the players.
#pragma once

#include <vector>

#include "BattlefieldArt.h"

namespace sheets {

class BossArt {
public:
    using Family = BattlefieldArt::Family;

    static void tankBody(const Family& family, int first, int last, std::vector<Frame>& out);
    static void tankTurret(const Family& family, int first, int last, std::vector<Frame>& out);
    static void factoryCore(const Family& family, int first, int last, std::vector<Frame>& out);
    static void factoryGun(const Family& family, int first, int last, std::vector<Frame>& out);
    static void factoryDoor(const Family& family, int first, int last, std::vector<Frame>& out);
    static void factorySocket(const Family& family, int first, int last, std::vector<Frame>& out);
    static void helicopterRotor(const Family& family, int first, int last, std::vector<Frame>& out);
    static void helicopterPod(const Family& family, int first, int last, std::vector<Frame>& out);
    static void trainBody(const Family& family, int first, int last, std::vector<Frame>& out);
    static void trainRailway(const Family& family, int first, int last, std::vector<Frame>& out);
    static void trainGun(const Family& family, int first, int last, std::vector<Frame>& out);
    static void marineBody(const Family& family, int first, int last, std::vector<Frame>& out);
    static void marineGun(const Family& family, int first, int last, std::vector<Frame>& out);
    static void marineMarker(const Family& family, int first, int last, std::vector<Frame>& out);
    // "boss-marine-anim-1" to "-5": the ship sinking stage by stage.
    static void marineDive(const Family& family, int first, int last, std::vector<Frame>& out);
    // "boss-marine-rocket-go-1" to "-12": the hatch opens and the rocket leaves.
    static void marineLaunch(const Family& family, int first, int last, std::vector<Frame>& out);
    // "boss-marine-rocket-end-1" to "-13": the rocket falls and its blast rises from the ground.
    static void marineBlast(const Family& family, int first, int last, std::vector<Frame>& out);
};

}  // namespace sheets
