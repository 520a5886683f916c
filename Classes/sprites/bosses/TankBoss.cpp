// The tank boss's creator; the kind itself is laid out here when it lands.
#include "sprites/bosses/BossKinds.h"

namespace fortara {

BaseBoss* createTankBoss(ClassicTMXMap*, Level*, int) {
    return nullptr;
}

}  // namespace fortara
