// The upload form: the multipart/form-data body (RFC 2388 layout) that carries
// one uploaded file and the headquarters id to the upload script. Its bytes are
// part of the dialogue with the script, so they are built here exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/http/BodySource.h"
#include "common/time/Clock.h"
#include "platform/stable_read_file.h"

namespace zsr {

class UploadForm final : public http::BodySource {
public:
    // Fixes the boundary from the local time of creation.
    explicit UploadForm(const Clock& clock);
    ~UploadForm() override;  // closes the attached files
    UploadForm(const UploadForm&) = delete;
    UploadForm& operator=(const UploadForm&) = delete;

    // "--------" and the creation time as "mmddyyhhnnsszzz".
    const std::string& FormBoundary() const { return m_boundary; }
    // "multipart/form-data; boundary=" and FormBoundary.
    std::string FormContentType() const;

    // Opens the file for reading with writers denied (never through a link)
    // and appends a file part whose filename is `path`, with '"', CR and LF
    // written as %22, %0D and %0A. Throws zsr::Error when the file cannot
    // be opened so; the form is then unchanged. The file stays open until the
    // form is freed.
    void AddFilePart(const std::string& fieldName, const std::string& path, const std::string& contentType);
    // The same for `path` in a held folder (the folder's Path followed by a
    // name): the file is opened through the folder's handle, never by `path`.
    void AddFilePart(const std::string& fieldName, const platform::HeldFolder& folder, const std::string& path,
        const std::string& contentType);
    // Appends a value part; the value goes out exactly as given.
    void AddValuePart(const std::string& fieldName, const std::string& value);

    // The bytes of the attached files.
    uint64_t FileBytes() const;

    // http::BodySource: the body, produced piece by piece from the open files.
    std::string ContentType() const override { return FormContentType(); }
    uint64_t Length() const override;
    void Rewind() override;
    size_t Read(char* buffer, size_t capacity) override;

private:
    // The body is a row of segments: literal text, or the whole of an open file.
    struct Segment {
        std::string text;
        std::unique_ptr<platform::StableReadFile> file;
        uint64_t Size() const { return file ? file->Size() : text.size(); }
    };

    void AddOpenFilePart(const std::string& fieldName, const std::string& path, const std::string& contentType,
        std::unique_ptr<platform::StableReadFile> file);
    size_t ReadFromSegment(Segment& segment, char* buffer, size_t capacity);

    std::string m_boundary;
    std::vector<Segment> m_segments;  // the parts, then the closing boundary line
    size_t m_segment = 0;             // reading position: segment index ...
    uint64_t m_offset = 0;            // ... and offset inside it
};

}  // namespace zsr
