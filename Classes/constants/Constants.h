// Every compiled-in table of the game, for readers that want them all. Each table is a constant expression:
// complete before any code runs, never written and independent of the others, so no include order matters.
#pragma once

#include "constants/Achievements.h"
#include "constants/Boosters.h"
#include "constants/BossTables.h"
#include "constants/ConversionMilestones.h"
#include "constants/Crates.h"
#include "constants/DailyTankOffers.h"
#include "constants/DesignSize.h"
#include "constants/MilitaryRanks.h"
#include "constants/Notifications.h"
#include "constants/PlayerColors.h"
#include "constants/Presence.h"
#include "constants/ShopPacks.h"
#include "constants/StageCrateRewards.h"
#include "constants/TankCatalogue.h"
#include "constants/TankRecordKeys.h"
#include "constants/TerrainLayers.h"
#include "constants/UpgradePrices.h"
