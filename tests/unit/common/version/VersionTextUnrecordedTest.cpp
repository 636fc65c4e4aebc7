// VersionText of a program whose file records no version (this test program
// is built without one): an empty text.
#include "common/version/VersionText.h"

#include <gtest/gtest.h>

namespace zsr {
namespace {

TEST(VersionText, IsEmptyWhenTheRunningProgramRecordsNoVersion)
{
    EXPECT_EQ(VersionText(), "");
}

}  // namespace
}  // namespace zsr
