#include "engine/flows/ExportResults.h"

#include <gtest/gtest.h>

namespace {

// The codes the card-control and key-renewal exports hand to the POS, written out as the
// public header documents them.
TEST(ExportResults, ReaderOperationsMapToTheDocumentedCodes)
{
    const struct {
        EReaderOpsResult result;
        int code;
    } cases[] = {
        {EReaderOpsResult::Ok, 0},           {EReaderOpsResult::PortNotOpened, -1},
        {EReaderOpsResult::ReaderFailed, -2}, {EReaderOpsResult::NotSent, -3},
        {EReaderOpsResult::ReplyWrong, -4},   {EReaderOpsResult::HostFailed, -101},
        {EReaderOpsResult::HostTimedOut, -102},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CExportResults::FromReaderOps(c.result), c.code) << static_cast<int>(c.result);
}

}  // namespace
