#include "FactoryTrainBossFixture.h"
