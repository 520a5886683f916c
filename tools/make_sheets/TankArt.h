// Tank pictures: each drawn facing up, the other headings the same pixels turned by quarters,
// so the barrel always points the way the tank drives. Tread frames 1 and 2 shift the tread
// links by half a link, so a driving tank's treads roll.
#pragma once

#include <vector>

#include "BattlefieldArt.h"

namespace sheets {

class TankArt {
public:
    // The catalogue's tanks `first` to `last` (frame names from the catalogue's formats): the
    // player classes by the letter's colour and a size cue, the four enemy kinds in full colour.
    static void catalogue(const BattlefieldArt::Family& family, int first, int last, std::vector<Frame>& out);
    // The two online player colours, plain and at fire power 1 to 3.
    static void online(const BattlefieldArt::Family& family, int first, int last, std::vector<Frame>& out);
    // The factory boss's kamikaze tank, frames 1 and 2.
    static void kamikaze(const BattlefieldArt::Family& family, int first, int last, std::vector<Frame>& out);
};

}  // namespace sheets
