// The upload form's bytes, built here from the multipart layout the upload
// script reads, never from the form's own code.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "service/upload/UploadForm.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// 5 March 2024, 14:07:09.042 -> "mmddyyhhnnsszzz" = 030524140709042
const LocalDateTime kCreated {2024, 3, 5, 14, 7, 9, 42};
// Eight dashes and fifteen digits, 23 characters. The delimiter lines in the body put two more
// dashes in front.
const std::string kBoundary = "--------030524140709042";

// The Content-Type line is there even with no type given, ending in the space after the colon. The
// line break after the bytes belongs to the layout, not to the file.
std::string FilePart(const std::string& field, const std::string& path, const std::string& bytes)
{
    return "--" + kBoundary + "\r\n" + "Content-Disposition: form-data; name=\"" + field + "\"; filename=\"" + path
        + "\"\r\n" + "Content-Type: \r\n" + "\r\n" + bytes + "\r\n";
}

// Unlike a file part it has no Content-Type line; the empty line after the disposition ends the
// headers.
std::string ValuePart(const std::string& field, const std::string& value)
{
    return "--" + kBoundary + "\r\n" + "Content-Disposition: form-data; name=\"" + field + "\"\r\n" + "\r\n" + value
        + "\r\n";
}

std::string Closing()
{
    return "--" + kBoundary + "--\r\n";
}

// Reads the whole body in pieces of `piece` bytes, as a client would.
std::string ReadBody(http::BodySource& body, size_t piece)
{
    std::string bytes;
    std::string buffer(piece, '\0');
    for (;;) {
        // A read may return less than was asked for, so only the bytes it reports are appended; 0
        // alone means the end.
        const size_t got = body.Read(buffer.data(), piece);
        if (got == 0)
            return bytes;
        // More than `piece` would mean that the form had written past the end of the buffer.
        EXPECT_LE(got, piece);
        bytes.append(buffer.data(), got);
    }
}

TEST(UploadForm, BoundaryAndContentTypeComeFromTheCreationTime)
{
    ManualClock clock(kCreated);
    UploadForm form(clock);
    EXPECT_EQ(form.FormBoundary(), kBoundary);
    EXPECT_EQ(form.FormBoundary().size(), 23u);
    EXPECT_EQ(form.FormContentType(), "multipart/form-data; boundary=--------030524140709042");
    EXPECT_EQ(form.ContentType(), form.FormContentType());
}

TEST(UploadForm, FormsOfDifferentMillisecondsHaveDifferentBoundaries)
{
    ManualClock clock(kCreated);
    UploadForm first(clock);
    // One millisecond turns the last digits from 042 to 043, the smallest step the boundary can
    // show.
    clock.AdvanceMilliseconds(1);
    UploadForm second(clock);
    EXPECT_EQ(second.FormBoundary(), "--------030524140709043");
    EXPECT_NE(first.FormBoundary(), second.FormBoundary());
}

struct BodyCase {
    const char* label;
    std::string fileBytes;
    std::string headquartersId;
};

class UploadFormBody : public testing::TestWithParam<BodyCase> {};

TEST_P(UploadFormBody, IsTheFilePartThenTheValuePartThenTheClosingLine)
{
    const BodyCase& row = GetParam();
    TempDir dir;
    const std::string path = dir.File("report.txt");
    WriteFileBytes(path, row.fileBytes);
    ManualClock clock(kCreated);

    UploadForm form(clock);
    // The parts appear in the body in the order in which they are added.
    form.AddFilePart("AIRFile", path, "");
    form.AddValuePart("idHeadquarters", row.headquartersId);

    const std::string expected
        = FilePart("AIRFile", path, row.fileBytes) + ValuePart("idHeadquarters", row.headquartersId) + Closing();
    EXPECT_EQ(form.Length(), expected.size());
    // One byte at a time stops inside every header and delimiter, 7 falls out of step with the
    // parts, and 1u << 20 is larger than any row's body.
    for (const size_t piece : {1u, 7u, 4096u, 1u << 20}) {
        SCOPED_TRACE(piece);
        // Each round reads to the end, so without this the next one would get an empty body.
        form.Rewind();
        EXPECT_EQ(ReadBody(form, piece), expected);
    }
}

// The binary row gives its length, 6, because a plain literal would end at the leading null byte.
// The percent signs in the id must come through unchanged, as a value part is not encoded.
INSTANTIATE_TEST_SUITE_P(Cases, UploadFormBody,
    testing::Values(BodyCase {"SmallFile", "hello world\n", "0"},
        // The file part's empty line is followed by the line break at once.
        BodyCase {"EmptyFile", "", "0"},
        BodyCase {"PercentInId", "abc", "%41%%20x"},
        BodyCase {"BinaryBytes", std::string("\0\r\n--\xff", 6), "7"},
        // Larger than any one read, so the file is read in several pieces.
        BodyCase {"LargerThanPieces", std::string(70000, 'z'), "12"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UploadForm, AFileHeldOpenForWritingIsNotAttachedAndTheFormStaysAsItWas)
{
    TempDir dir;
    const std::string path = dir.File("busy.txt");
    WriteFileBytes(path, "being written");
    // Opened for appending, so the content stays, and kept open until the test ends, so the file
    // is still being written when the form tries to attach it.
    std::ofstream writer(path, std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer.is_open());

    ManualClock clock(kCreated);
    UploadForm form(clock);
    EXPECT_THROW(form.AddFilePart("AIRFile", path, ""), std::exception);
    form.AddValuePart("idHeadquarters", "0");

    // The refused file leaves no half-written part: the value part added afterwards comes first in
    // the body, and the length agrees.
    const std::string expected = ValuePart("idHeadquarters", "0") + Closing();
    EXPECT_EQ(form.Length(), expected.size());
    EXPECT_EQ(ReadBody(form, 4096), expected);
}

TEST(UploadForm, AMissingFileIsNotAttached)
{
    TempDir dir;
    ManualClock clock(kCreated);
    UploadForm form(clock);
    EXPECT_THROW(form.AddFilePart("AIRFile", dir.File("gone.txt"), ""), std::exception);
    EXPECT_EQ(form.Length(), Closing().size());
}

TEST(UploadForm, KeepsTheContentTypeAndFullPathAsGiven)
{
    TempDir dir;
    // The space and the semicolon stay as they are, since the filename stands in quotes.
    const std::string path = dir.File("a b;c.csv");
    WriteFileBytes(path, "1,2");
    ManualClock clock(kCreated);
    UploadForm form(clock);
    form.AddFilePart("F", path, "text/csv");
    const std::string expected = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"F\"; filename=\"" + path
        + "\"\r\nContent-Type: text/csv\r\n\r\n1,2\r\n" + Closing();
    EXPECT_EQ(ReadBody(form, 64), expected);
}

}  // namespace
}  // namespace zsr
