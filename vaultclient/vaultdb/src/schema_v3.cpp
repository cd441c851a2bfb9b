// Version 3 of the vault schema: the holder of a reserved counter, so that
// numbers reserved by a process that was killed before it spent or freed them
// are freed again instead of staying reserved for nobody.
#include "schema_steps.h"

namespace vaultdb {

const char* const kSchemaV3[] = {
    "ALTER TABLE counters ADD COLUMN reserved_holder TEXT",
    nullptr,
};

}  // namespace vaultdb
