// The battle's on-screen controls: the d-pad and the stick (base, thumb, and the four
// direction highlights of each) and the fire button idle and pressed.
#pragma once

#include <vector>

#include "BattlefieldArt.h"

namespace sheets {

class ControlArt {
public:
    using Family = BattlefieldArt::Family;

    // "dpad-bg.png" and "joystick-bg.png".
    static void bases(const Family& family, int first, int last, std::vector<Frame>& out);
    // "dpad-circle.png" and "joystick-circle.png".
    static void thumbs(const Family& family, int first, int last, std::vector<Frame>& out);
    // "dpad-up-hl.png" ... "joystick-right-hl.png".
    static void highlights(const Family& family, int first, int last, std::vector<Frame>& out);
    // "action1Up.png" and "action1Down.png".
    static void fireButton(const Family& family, int first, int last, std::vector<Frame>& out);
};

}  // namespace sheets
