// The crate kind won by finishing each of the first 100 campaign stages; later stages give none.
#pragma once

#include <cstddef>

#include "constants/CrateType.h"
#include "constants/TableOf.h"

namespace fortara {

// Element i is the crate of stage i + 1. Only kinds 0 to 4 occur.
inline constexpr auto StageCrateRewards = tableOf<CrateType>({
    CrateType::Bronze,    // stage 1
    CrateType::Bronze,    // stage 2
    CrateType::Bronze,    // stage 3
    CrateType::Silver,    // stage 4
    CrateType::Bronze,    // stage 5
    CrateType::Bronze,    // stage 6
    CrateType::Bronze,    // stage 7
    CrateType::Bronze,    // stage 8
    CrateType::Gold,      // stage 9
    CrateType::Bronze,    // stage 10
    CrateType::Bronze,    // stage 11
    CrateType::Diamond,   // stage 12
    CrateType::Bronze,    // stage 13
    CrateType::Bronze,    // stage 14
    CrateType::Bronze,    // stage 15
    CrateType::Bronze,    // stage 16
    CrateType::Platinum,  // stage 17
    CrateType::Bronze,    // stage 18
    CrateType::Bronze,    // stage 19
    CrateType::Silver,    // stage 20
    CrateType::Bronze,    // stage 21
    CrateType::Silver,    // stage 22
    CrateType::Bronze,    // stage 23
    CrateType::Bronze,    // stage 24
    CrateType::Bronze,    // stage 25
    CrateType::Bronze,    // stage 26
    CrateType::Bronze,    // stage 27
    CrateType::Diamond,   // stage 28
    CrateType::Bronze,    // stage 29
    CrateType::Bronze,    // stage 30
    CrateType::Bronze,    // stage 31
    CrateType::Bronze,    // stage 32
    CrateType::Gold,      // stage 33
    CrateType::Bronze,    // stage 34
    CrateType::Silver,    // stage 35
    CrateType::Bronze,    // stage 36
    CrateType::Bronze,    // stage 37
    CrateType::Bronze,    // stage 38
    CrateType::Gold,      // stage 39
    CrateType::Bronze,    // stage 40
    CrateType::Bronze,    // stage 41
    CrateType::Silver,    // stage 42
    CrateType::Bronze,    // stage 43
    CrateType::Bronze,    // stage 44
    CrateType::Bronze,    // stage 45
    CrateType::Gold,      // stage 46
    CrateType::Bronze,    // stage 47
    CrateType::Bronze,    // stage 48
    CrateType::Gold,      // stage 49
    CrateType::Bronze,    // stage 50
    CrateType::Silver,    // stage 51
    CrateType::Bronze,    // stage 52
    CrateType::Bronze,    // stage 53
    CrateType::Bronze,    // stage 54
    CrateType::Bronze,    // stage 55
    CrateType::Platinum,  // stage 56
    CrateType::Bronze,    // stage 57
    CrateType::Silver,    // stage 58
    CrateType::Bronze,    // stage 59
    CrateType::Bronze,    // stage 60
    CrateType::Bronze,    // stage 61
    CrateType::Gold,      // stage 62
    CrateType::Bronze,    // stage 63
    CrateType::Bronze,    // stage 64
    CrateType::Silver,    // stage 65
    CrateType::Bronze,    // stage 66
    CrateType::Bronze,    // stage 67
    CrateType::Bronze,    // stage 68
    CrateType::Platinum,  // stage 69
    CrateType::Bronze,    // stage 70
    CrateType::Silver,    // stage 71
    CrateType::Bronze,    // stage 72
    CrateType::Silver,    // stage 73
    CrateType::Bronze,    // stage 74
    CrateType::Bronze,    // stage 75
    CrateType::Bronze,    // stage 76
    CrateType::Gold,      // stage 77
    CrateType::Diamond,   // stage 78
    CrateType::Bronze,    // stage 79
    CrateType::Bronze,    // stage 80
    CrateType::Bronze,    // stage 81
    CrateType::Bronze,    // stage 82
    CrateType::Bronze,    // stage 83
    CrateType::Diamond,   // stage 84
    CrateType::Platinum,  // stage 85
    CrateType::Bronze,    // stage 86
    CrateType::Bronze,    // stage 87
    CrateType::Gold,      // stage 88
    CrateType::Bronze,    // stage 89
    CrateType::Silver,    // stage 90
    CrateType::Bronze,    // stage 91
    CrateType::Bronze,    // stage 92
    CrateType::Bronze,    // stage 93
    CrateType::Bronze,    // stage 94
    CrateType::Platinum,  // stage 95
    CrateType::Bronze,    // stage 96
    CrateType::Silver,    // stage 97
    CrateType::Bronze,    // stage 98
    CrateType::Gold,      // stage 99
    CrateType::Platinum,  // stage 100
});
static_assert(StageCrateRewards.size() == 100);

}  // namespace fortara
