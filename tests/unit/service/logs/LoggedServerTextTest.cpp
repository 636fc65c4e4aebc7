// A server's text as the logs keep it: whole up to 4 KiB, past that its first
// 4 KiB and the fixed note.
#include <gtest/gtest.h>

#include "service/logs/LoggedServerText.h"

namespace zsr {
namespace {

TEST(LoggedServerText, KeepsFourKibibytesAndMarksTheCut)
{
    const std::string note = "\r\n(answer cut for the log at 4 KiB)";
    const std::string fourKiB(4096, 'a');
    const struct {
        std::string answer;
        std::string logged;
    } rows[] = {
        {"", ""},
        {"Confirmed a.txt", "Confirmed a.txt"},
        {fourKiB, fourKiB},
        {fourKiB + "b", fourKiB + note},
        {fourKiB + std::string(1 << 20, 'b'), fourKiB + note},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer.size());
        EXPECT_EQ(LoggedServerText(row.answer), row.logged);
    }
}

}  // namespace
}  // namespace zsr
