// A seeded vault kept for a whole test suite: the vault admin's test support
// (vaultadmin_testing/shared_demo_seed.h), by the name the explorer's
// fixtures use.
#pragma once

#include "vaultadmin_testing/shared_demo_seed.h"

namespace explorer_testing {

using vaultadmin_testing::SharedDemoSeed;

}  // namespace explorer_testing
