// The creators of the five boss kinds, one a kind: each is defined in its kind's own source
// (TankBoss.cpp, FactoryBoss.cpp, HelicopterBoss.cpp, TrainBoss.cpp, MarineBoss.cpp) and
// answers the kind's `create` (tile map, level, configuration index): an autoreleased boss laid
// out on the map, or null when it cannot be made.
#pragma once

namespace fortara {

class BaseBoss;
class ClassicTMXMap;
class Level;

BaseBoss* createTankBoss(ClassicTMXMap* map, Level* level, int indexConfig);
BaseBoss* createFactoryBoss(ClassicTMXMap* map, Level* level, int indexConfig);
BaseBoss* createHelicopterBoss(ClassicTMXMap* map, Level* level, int indexConfig);
BaseBoss* createTrainBoss(ClassicTMXMap* map, Level* level, int indexConfig);
BaseBoss* createMarineBoss(ClassicTMXMap* map, Level* level, int indexConfig);

}  // namespace fortara
