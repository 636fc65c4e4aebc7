// POSIX: names Windows does not allow (quotes, line breaks), links in the
// upload folder, and archive names shortened to the 255-byte limit by whole
// UTF-8 characters.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/name_limit.h"
#include "service/upload/ListUploadFiles.h"
#include "service/upload/UniqueArchiveName.h"
#include "service/upload/UploadForm.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;

struct EncodedName {
    const char* label;
    std::string name;
    std::string inHeader;  // as the filename parameter carries it
};

class FilenameParameter : public testing::TestWithParam<EncodedName> {};

TEST_P(FilenameParameter, QuotesAndLineBreaksArePercentEncodedAndTheLengthStaysExact)
{
    const EncodedName& row = GetParam();
    test::TempDir dir;
    test::WriteFileBytes(dir.File(row.name), "x");
    ManualClock clock({2024, 3, 5, 14, 7, 9, 42});
    UploadForm form(clock);
    form.AddFilePart("AIRFile", dir.File(row.name), "");
    // The digits are the clock's time as month, day, two-digit year, hour, minute, second and
    // milliseconds: 03 05 24 14 07 09 042.
    const std::string boundary = "--------030524140709042";
    // The folder goes in as it is, so this expects a temporary path without quotes or line breaks;
    // only the file's own name is encoded.
    const std::string expected = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"AIRFile\"; filename=\""
        + dir.Folder() + row.inHeader + "\"\r\nContent-Type: \r\n\r\nx\r\n--" + boundary + "--\r\n";
    // Sixteen bytes more than expected, so a body that is too long shows up as a difference
    // instead of being cut to the right size. The single Read must deliver the whole body.
    std::string body(expected.size() + 16, '\0');
    body.resize(form.Read(body.data(), body.size()));
    EXPECT_EQ(body, expected);
    EXPECT_EQ(form.Length(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Names, FilenameParameter,
    testing::Values(EncodedName {"Quote", "q\"uote.txt", "q%22uote.txt"},
        EncodedName {"CrLf", "a\r\nb.txt", "a%0D%0Ab.txt"},
        EncodedName {"LoneLf", "lone\nlf.txt", "lone%0Alf.txt"},
        EncodedName {"LoneCr", "cr\r.txt", "cr%0D.txt"},
        // Everything else, a percent sign included, goes as it is.
        EncodedName {"Unchanged", "50% a;b=c'd.txt", "50% a;b=c'd.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

// Three kinds of link whose names match the mask: to a file outside the folder, to nothing, and to
// a folder. The scan must pass over them by what they are, since the names give no hint.
TEST(UploadFolderLinks, AreNeverListedNorAttached)
{
    test::TempDir dir;
    test::TempDir elsewhere;
    test::WriteFileBytes(elsewhere.File("secret"), "root only");
    test::WriteFileBytes(dir.File("plain.txt"), "p");
    fs::create_symlink(elsewhere.File("secret"), dir.File("link.txt"));
    fs::create_symlink(elsewhere.File("absent"), dir.File("dangling.txt"));
    fs::create_directory_symlink(elsewhere.Path(), dir.File("folder.txt"));

    std::vector<std::string> names;
    ListUploadFiles(names, dir.Folder(), "*.txt", 0);
    EXPECT_EQ(names, std::vector<std::string> {"plain.txt"});

    // As if the link had been swapped in after the scan.
    ManualClock clock;
    UploadForm form(clock);
    EXPECT_THROW(form.AddFilePart("AIRFile", dir.File("link.txt"), ""), std::exception);
    // The refused file leaves nothing behind: the length is that of the closing line alone. The
    // ten dashes are the delimiter's two and the boundary's eight; with 15 digits, two more dashes
    // and the line break that makes 29 bytes.
    EXPECT_EQ(form.Length(), std::string("----------" "010100000000000--\r\n").size());
}

struct FitCase {
    const char* label;
    std::vector<std::string> archived;
    std::string name;
    std::string expected;
};

std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

class ArchiveNameFit : public testing::TestWithParam<FitCase> {};

// The limit is counted in bytes, not characters. The date prefix is kept, the rest of the stem
// gives way first, and the extension is cut only when that is not enough.
TEST_P(ArchiveNameFit, ShortensTheStemThenTheExtensionByWholeCharacters)
{
    const FitCase& row = GetParam();
    test::TempDir dir;
    for (const std::string& name : row.archived)
        test::WriteFileBytes(dir.File(name), "x");
    const std::string name = UniqueArchiveName(dir.Folder(), row.name);
    EXPECT_EQ(name, row.expected);
    EXPECT_LE(name.size(), 255u);
}

const std::string kA = "\xc4\x83";  // a two-byte UTF-8 character

// Date 8, stem 243 and ".txt" 4 make exactly 255. A counter "(2)" takes 3 bytes more, so the stem
// drops to 240. In MultiByte, 263 bytes must lose 8: the "x" gives 1, and four two-byte characters
// give 8 where 7 would do, leaving 254. In ExtensionShortened, losing the "a" leaves 261 bytes, so
// the extension gives up 6 of its 252.
INSTANTIATE_TEST_SUITE_P(Cases, ArchiveNameFit,
    testing::Values(FitCase {"Fits", {}, "20240131" + std::string(243, 'n') + ".txt", "20240131" + std::string(243, 'n') + ".txt"},
        FitCase {"StemShortened", {}, "20240131" + std::string(247, 'n') + ".txt", "20240131" + std::string(243, 'n') + ".txt"},
        FitCase {"WithCounter", {"20240131" + std::string(243, 'n') + ".txt"}, "20240131" + std::string(247, 'n') + ".txt",
            "20240131" + std::string(240, 'n') + "(2).txt"},
        FitCase {"MultiByte", {}, "20240131" + Repeat(kA, 125) + "x.txt", "20240131" + Repeat(kA, 121) + ".txt"},
        FitCase {"NoExtension", {}, "20240131" + std::string(251, 'n'), "20240131" + std::string(247, 'n')},
        FitCase {"ExtensionShortened", {}, "20240131a." + std::string(252, 'e'), "20240131." + std::string(246, 'e')}),
    [](const auto& info) { return std::string(info.param.label); });

// Gives the index of the byte where the last character begins, so cutting the text there removes
// that character whole. Bytes that form no complete character count one by one, so malformed text
// still gets shorter with each cut.
TEST(LastCharacterStart, NeverSplitsAUtf8Character)
{
    const struct {
        std::string text;
        size_t start;
    } rows[] = {
        {"abc", 2},
        {"a" + kA, 1},
        {"a\xe2\x82\xac", 1},          // a three-byte character
        {"a\xf0\x9f\x99\x82", 1},      // a four-byte character
        {"a\x83", 1},                  // a stray continuation byte stands alone
        {"a\xe2\x82", 2},              // a character cut short: its bytes stand alone
        {"\xc4", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(platform::LastCharacterStart(row.text), row.start);
    }
}

}  // namespace
}  // namespace zsr
