// The upload form's body, segment by segment (see UploadForm.h).
#include "service/upload/UploadForm.h"

#include <algorithm>
#include <cstring>

#include "base/Error.h"

namespace zsr {

namespace {

const char kLineBreak[] = "\r\n";

// Keeps the last two decimal digits and pads with a zero: 7 gives "07", 123 gives "23". The value
// must not be negative.
std::string TwoDigits(int value)
{
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// "mmddyyhhnnsszzz"
std::string BoundaryTime(const LocalDateTime& t)
{
    // The milliseconds go out as the hundreds digit and then the remaining two, so 45 becomes "0"
    // and "45". 5 March 2024, 14:07:09.045 gives "030524140709045".
    return TwoDigits(t.month) + TwoDigits(t.day) + TwoDigits(t.year % 100) + TwoDigits(t.hour) + TwoDigits(t.minute)
        + TwoDigits(t.second) + static_cast<char>('0' + t.millisecond / 100 % 10) + TwoDigits(t.millisecond % 100);
}

// Ends without a line break, because a file part continues the same line with its filename
// parameter.
std::string DispositionLine(const std::string& fieldName)
{
    return "Content-Disposition: form-data; name=\"" + fieldName + "\"";
}

// As browsers write a file name into a part header: a quote or a line break
// would end the parameter or the header, so they go percent-encoded. No other
// byte changes, so names Windows allows go out as they are.
std::string FilenameParameter(const std::string& path)
{
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        if (c == '"')
            encoded += "%22";
        else if (c == '\r')
            encoded += "%0D";
        else if (c == '\n')
            encoded += "%0A";
        else
            encoded += c;
    }
    return encoded;
}

}  // namespace

// The closing boundary line is there from the start, so the body is complete at any moment and the
// part methods can rely on a last segment to insert before.
UploadForm::UploadForm(const Clock& clock) : m_boundary("--------" + BoundaryTime(clock.Now()))
{
    Segment closing;
    closing.text = "--" + m_boundary + "--" + kLineBreak;
    m_segments.push_back(std::move(closing));
}

UploadForm::~UploadForm() = default;

std::string UploadForm::FormContentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

void UploadForm::AddFilePart(const std::string& fieldName, const std::string& path, const std::string& contentType)
{
    // Opened first: when this throws, nothing has been added.
    AddOpenFilePart(fieldName, path, contentType, std::make_unique<platform::StableReadFile>(path));
}

void UploadForm::AddFilePart(
    const std::string& fieldName, const platform::HeldFolder& folder, const std::string& path, const std::string& contentType)
{
    const std::string& prefix = folder.Path();
    // Only the rest after the folder's own path is used for opening; the full `path` still goes
    // out as the filename. A path that does not begin with the folder's path yields an empty name.
    const std::string name = path.starts_with(prefix) ? path.substr(prefix.size()) : std::string();
    AddOpenFilePart(fieldName, path, contentType, std::make_unique<platform::StableReadFile>(folder, name));
}

void UploadForm::AddOpenFilePart(const std::string& fieldName, const std::string& path, const std::string& contentType,
    std::unique_ptr<platform::StableReadFile> file)
{
    Segment head;
    head.text = "--" + m_boundary + kLineBreak + DispositionLine(fieldName) + "; filename=\"" + FilenameParameter(path) + "\""
        + kLineBreak
        + "Content-Type: " + contentType + kLineBreak + kLineBreak;
    Segment content;
    content.file = std::move(file);
    Segment tail;
    tail.text = kLineBreak;
    // Parts go before the closing boundary line, which stays last.
    m_segments.reserve(m_segments.size() + 3);
    // Taken after the reserve, which may move the segments and would leave an earlier iterator
    // dangling.
    const auto closing = m_segments.end() - 1;
    // Gathered in a vector because a Segment owns its file and can only be moved; an initializer
    // list would have to copy it.
    std::vector<Segment> part;
    part.push_back(std::move(head));
    part.push_back(std::move(content));
    part.push_back(std::move(tail));
    m_segments.insert(closing, std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    Rewind();
}

// One text segment is enough here, since no file content has to be streamed between the headers
// and the line break.
void UploadForm::AddValuePart(const std::string& fieldName, const std::string& value)
{
    Segment part;
    part.text = "--" + m_boundary + kLineBreak + DispositionLine(fieldName) + kLineBreak + kLineBreak + value + kLineBreak;
    m_segments.insert(m_segments.end() - 1, std::move(part));
    Rewind();
}

// Must equal the number of bytes Read hands out over a whole pass, which is why both go by
// Segment::Size.
uint64_t UploadForm::Length() const
{
    uint64_t length = 0;
    for (const Segment& segment : m_segments)
        length += segment.Size();
    return length;
}

uint64_t UploadForm::FileBytes() const
{
    uint64_t bytes = 0;
    for (const Segment& segment : m_segments)
        bytes += segment.file ? segment.Size() : 0;
    return bytes;
}

// Moves only the form's own position. An attached file is set back when ReadFromSegment reaches
// its first byte, so the same form can be read again from the start.
void UploadForm::Rewind()
{
    m_segment = 0;
    m_offset = 0;
}

// Fills the buffer across segment borders, so fewer bytes than `capacity` come back only at the
// end of the body. With segments of 100, 5000 and 2 bytes and a buffer of 4096, the first call can
// take 100 bytes of text and 3996 of the file, and the next goes on at file offset 3996.
size_t UploadForm::Read(char* buffer, size_t capacity)
{
    size_t filled = 0;
    while (filled < capacity && m_segment < m_segments.size()) {
        Segment& segment = m_segments[m_segment];
        // Also steps over an empty file before it is read, so a read of 0 bytes in ReadFromSegment
        // can only mean that content is lacking.
        if (m_offset == segment.Size()) {
            ++m_segment;
            m_offset = 0;
            continue;
        }
        filled += ReadFromSegment(segment, buffer + filled, capacity - filled);
    }
    return filled;
}

// Expects an offset short of the segment's end and room in the buffer; the loop in Read ensures
// both.
size_t UploadForm::ReadFromSegment(Segment& segment, char* buffer, size_t capacity)
{
    const uint64_t left = segment.Size() - m_offset;
    // The minimum is taken in 64 bits before narrowing, so a large file's remainder is not cut off
    // where size_t is smaller.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(left, capacity));
    if (!segment.file) {
        std::memcpy(buffer, segment.text.data() + m_offset, wanted);
        m_offset += wanted;
        return wanted;
    }
    if (m_offset == 0)
        segment.file->Rewind();
    const size_t got = segment.file->Read(buffer, wanted);
    // The announced length must hold; a file that shrank cannot be sent whole.
    if (got == 0)
        throw Error("The attached file became shorter while it was being sent");
    // Advances by what was really read, which may be less than `wanted`; Read then asks for the
    // rest.
    m_offset += got;
    return got;
}

}  // namespace zsr
