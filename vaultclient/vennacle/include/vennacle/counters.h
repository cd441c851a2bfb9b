// Counter (serial-number) ids: each stands for one item name. An id is free,
// reserved for a caller that will name an item with it, or spent by the item
// that took it.
//
// A reservation is held by the process that made it (its mark,
// winapi/process_mark.h, in counters.reserved_holder) and outlives a
// transaction: a reference dialog shows the names of the ids its tree
// reserved. A process killed before it spent or freed its ids leaves them
// without an owner; the next reservation of any process frees them first, so
// no number stays reserved for nobody.
#pragma once

#include "winapi/types.h"

#include <string>

namespace vaultdb {
class Database;
}

namespace vennacle {

struct Counter {
    LONG mlID = 0;
    std::u16string moName;
};

// Reserves a counter for the calling process inside the caller's
// transaction: the oldest free one, else a new one named after its id with
// as many digits as the vault's latest counter name ("ITM-00042" in a vault
// numbered with five digits; six in a vault without counters: "ITM-000042").
// Reservations of processes that no longer run (and those
// made before holders were recorded) are freed first.
Counter ReserveCounter(vaultdb::Database& database);

// Frees the reserved counters whose holder no longer runs, and those without
// a holder, inside the caller's transaction.
void FreeAbandonedCounters(vaultdb::Database& database);

// Frees a reserved counter again; a spent or unknown one stays as it is.
void FreeReservedCounter(vaultdb::Database& database, LONG counterId);

}  // namespace vennacle
