// Linux: the list's UTF-8 names turned into the code set of the environment's
// locale; unchanged on a UTF-8 locale, '?' for what a narrower set lacks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/code_page.h"

namespace zsr {
namespace {

TEST(CodePage, AUtf8LocaleKeepsTheText)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(platform::Utf8ToSystemCodePage("caf\xC3\xA9 \xE4\xB8\xAD.txt"), "caf\xC3\xA9 \xE4\xB8\xAD.txt");
    unsetenv("LC_ALL");
}

TEST(CodePage, AnAsciiLocaleReplacesWhatItLacks)
{
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(platform::Utf8ToSystemCodePage("caf\xC3\xA9 \xF0\x9F\x98\x80.txt"), "caf? ?.txt");
    EXPECT_EQ(platform::Utf8ToSystemCodePage("plain.txt"), "plain.txt");
    unsetenv("LC_ALL");
}

}  // namespace
}  // namespace zsr
