// A clean-up beside a failure: the failure's description survives the
// clean-up's, which goes to the log channel.
#include "com/kept_error_info.h"

#include "com_testing/leak_checked_test.h"
#include "com_testing/pending_error_info.h"
#include "testsupport/log_capture.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using com_testing::SetPendingErrorInfo;
using com_testing::TakePendingDescription;

class KeptErrorInfoTest : public com_testing::LeakCheckedTest {};

TEST_F(KeptErrorInfoTest, AFailedCleanUpIsLoggedAndTheFailuresOwnDescriptionStays) {
    testsupport::LogCapture log;
    SetPendingErrorInfo(u"The folder is not an item folder.");
    {
        com::KeptErrorInfo kept;
        SetPendingErrorInfo(u"The vault refused the give-back.");  // what the clean-up leaves
        kept.LogIfFailed(E_FAIL, "numbers not given back");
    }
    EXPECT_EQ(TakePendingDescription(), u"The folder is not an item folder.");
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"numbers not given back (0x80004005: The vault refused the give-back.)"});
}

TEST_F(KeptErrorInfoTest, ASucceedingCleanUpIsNotLoggedAndAFailureWithoutDescriptionShowsItsCode) {
    testsupport::LogCapture log;
    {
        com::KeptErrorInfo kept;
        SetPendingErrorInfo(u"left behind by a clean-up that succeeded");
        kept.LogIfFailed(S_OK, "not logged");
    }
    // Nothing was pending before, so nothing is after.
    EXPECT_EQ(TakePendingDescription(), u"<none>");
    {
        com::KeptErrorInfo kept;
        kept.LogIfFailed(E_OUTOFMEMORY, "logged with its code alone");
    }
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"logged with its code alone (0x8007000E)"});
}

}  // namespace
