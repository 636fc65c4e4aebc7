// Where HttpGetStream writes a body as it arrives. The client rewinds it to
// where it began when a redirect answer means an earlier body is not the final one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zsr::http {

class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual void Write(const char* data, size_t size) = 0;
    virtual uint64_t Position() const = 0;
    // Moves back to `position` and drops everything written after it.
    virtual void TruncateTo(uint64_t position) = 0;
};

}  // namespace zsr::http
