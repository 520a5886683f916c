#include "BattlefieldArt.h"

#include <set>

#include "BossArt.h"
#include "ControlArt.h"
#include "FieldArt.h"
#include "TankArt.h"
#include "constants/TankCatalogue.h"

namespace sheets {

namespace {

// The catalogue's tanks split over two sheets: at four pixels a point 104 tank frames are as
// many as one 2048 x 1024 atlas holds.
constexpr int kLastTankOfSheet0 = 12;
static_assert(kLastTankOfSheet0 + 1 < static_cast<int>(fortara::TankCount));

using Family = BattlefieldArt::Family;

// Sizes in points. A tank is 4 x 4 map cells; a shrunk or kamikaze tank 2 x 2; a fire button 55
// wide gives the button its 41.25-point touch radius and a 64-point thumb the stick its 32-point
// thumb radius; the boss turrets' sizes give the hit shapes their reach (the tank boss's barrel
// points 58 below its anchor at 0.7; the helicopter's pod under 40); the backgrounds are a power
// of two, as repeat wrapping needs.
const std::vector<Family> kFamilies = {
    // what                         sheet                     w    h   draws
    {"catalogue tanks 0-12",        "tank-0-sheet",           32,  32, TankArt::catalogue, 0, kLastTankOfSheet0},
    {"catalogue tanks 13-24",       "tank-1-sheet",           32,  32, TankArt::catalogue, kLastTankOfSheet0 + 1,
     static_cast<int>(fortara::TankCount) - 1},
    {"online player tanks",         "tank-2-sheet",           32,  32, TankArt::online},
    {"kamikaze tank",               "boss-sheet",             16,  16, TankArt::kamikaze},
    {"shield",                      "flash-sheet",            36,  36, FieldArt::shield},
    {"tank bullets",                "bullet-sheet",            8,   8, FieldArt::tankBullets},
    {"boss bullets",                "bullet-sheet",           12,  12, FieldArt::bossBullets},
    {"bonus pickups",               "bonus-sheet",            16,  16, FieldArt::bonuses},
    {"booster pictures",            "bonus-sheet",            24,  24, FieldArt::bigBonuses},
    {"base",                        "terrain-sheet",          32,  32, FieldArt::castle},
    {"explosions",                  "explosion-sheet",        32,  32, FieldArt::explosions},
    {"turret wreck fire",           "explosion-sheet",        16,  16, FieldArt::wreckFire},
    {"game over banner",            "common-sheet",          128,  64, FieldArt::gameOver},
    {"auto-play box",               "common-sheet",           16,  16, FieldArt::checkBoxes},
    {"tank boss body",              "boss-sheet",             64,  64, BossArt::tankBody},
    {"tank boss turret",            "boss-sheet",             24,  84, BossArt::tankTurret},
    {"factory core",                "boss-sheet",             64,  56, BossArt::factoryCore},
    {"factory gun",                 "boss-sheet",             24,  40, BossArt::factoryGun},
    {"factory door",                "boss-sheet",             40,  16, BossArt::factoryDoor},
    {"factory gun socket",          "boss-sheet",             32,  32, BossArt::factorySocket},
    {"helicopter rotor",            "boss-sheet",             96,  96, BossArt::helicopterRotor},
    {"helicopter gun pod",          "boss-sheet",             32,  36, BossArt::helicopterPod},
    {"train",                       "boss-sheet",            300,  40, BossArt::trainBody},
    {"train railway",               "boss-sheet",             19,   8, BossArt::trainRailway},
    {"train gun",                   "boss-sheet",             24,  32, BossArt::trainGun},
    {"marine ship",                 "boss-sheet",            140,  80, BossArt::marineBody},
    {"marine gun",                  "boss-sheet",             16,  24, BossArt::marineGun},
    {"marine rocket marker",        "boss-sheet",             64,  64, BossArt::marineMarker},
    {"marine dive",                 "boss-marine-anim-sheet", 140, 80, BossArt::marineDive},
    {"marine rocket launch",        "boss-marine-anim-sheet", 24,  24, BossArt::marineLaunch},
    {"marine rocket blast",         "boss-marine-anim-sheet", 64,  96, BossArt::marineBlast},
    {"control bases",               "joystick-sheet",        128, 128, ControlArt::bases},
    {"control thumbs",              "joystick-sheet",         64,  64, ControlArt::thumbs},
    {"control highlights",          "joystick-sheet",         32,  32, ControlArt::highlights},
    {"fire button",                 "joystick-sheet",         55,  55, ControlArt::fireButton},
    {"ground backgrounds",          "",                      128, 128, FieldArt::backgrounds},
};

// Every frame of the families of one sheet ("" for the loose pictures).
std::vector<Frame> framesOf(const std::string& sheet) {
    std::vector<Frame> frames;
    for (const Family& family : kFamilies) {
        if (sheet == family.sheet) {
            family.draw(family, family.first, family.last, frames);
        }
    }
    return frames;
}

}  // namespace

const std::vector<BattlefieldArt::Family>& BattlefieldArt::families() {
    return kFamilies;
}

bool BattlefieldArt::complete(Manifest& manifest, std::string& error) {
    if (!manifest.battlefieldArt) {
        return true;
    }
    std::vector<Frame> drawn = framesOf(manifest.sheet);
    if (drawn.empty()) {
        error = "the battlefield art draws nothing for \"" + manifest.sheet + "\"";
        return false;
    }
    if (manifest.sheet.empty()) {
        // Loose pictures: each named one replaced by its drawing.
        for (Frame& named : manifest.frames) {
            bool found = false;
            for (const Frame& frame : drawn) {
                if (frame.name == named.name) {
                    named = frame;
                    found = true;
                }
            }
            if (!found) {
                error = "the battlefield art draws no picture \"" + named.name + "\"";
                return false;
            }
        }
        return true;
    }
    std::set<std::string> names;
    for (const Frame& frame : manifest.frames) {
        names.insert(frame.name);
    }
    for (Frame& frame : drawn) {
        if (!names.insert(frame.name).second) {
            error = "frame \"" + frame.name + "\" is both in the manifest and in the battlefield art";
            return false;
        }
        manifest.frames.push_back(std::move(frame));
    }
    return true;
}

}  // namespace sheets
