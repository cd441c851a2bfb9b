// A program that breaks a soft assertion, for the tests of fatal mode in a
// process of its own:
//   soft_assert_child
// breaks one (its recovery sets a flag), then writes "recovered" to its
// stdout and exits with 0. In fatal mode it never gets there: it aborts at
// the report.
#include "winapi/soft_assert.h"

#include "testsupport/child_process.h"

int main() {
    bool recovered = false;
    SOFT_ASSERT(recovered, recovered = true);
    if (!recovered) return 1;
    testsupport::Announce("recovered");
    return 0;
}
