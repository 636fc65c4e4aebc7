// Where answer bytes come from: the client's connection, or a stand-in in tests.
#pragma once

#include <cstddef>

namespace zsr::http {

class ByteChannel {
public:
    virtual ~ByteChannel() = default;
    // Up to `capacity` bytes, waiting at most `waitMs` for the first: 0 when
    // the peer has closed. Throws TimeoutError "Read Timeout" or SocketError.
    virtual size_t Receive(char* buffer, size_t capacity, int waitMs) = 0;
};

}  // namespace zsr::http
