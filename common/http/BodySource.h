// What a POST sends: any source that knows its content type and exact length
// and can give its bytes from the beginning as often as asked (once per redirect).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zsr::http {

class BodySource {
public:
    virtual ~BodySource() = default;
    virtual std::string ContentType() const = 0;
    virtual uint64_t Length() const = 0;
    // Starts reading again from the first byte.
    virtual void Rewind() = 0;
    // Reads up to `capacity` bytes; returns 0 only at the end.
    virtual size_t Read(char* buffer, size_t capacity) = 0;
};

}  // namespace zsr::http
