// The kinds of failure callers tell apart. Each carries the exact message.
#pragma once

#include <cstdint>

#include "base/Error.h"

namespace zsr::http {

// A failing status (or a redirect on a client that follows none); the message
// is the status line.
class ProtocolError : public Error {
public:
    ProtocolError(const std::string& statusLine, int32_t code) : Error(statusLine), m_code(code) {}
    int32_t Code() const { return m_code; }

private:
    int32_t m_code;
};

// "Socket Error # <n>\r\n<text>", with the Windows Sockets number on every platform.
class SocketError : public Error {
public:
    SocketError(const std::string& message, int number) : Error(message), m_number(number) {}
    int Number() const { return m_number; }

private:
    int m_number;
};

// A bound on connecting or on a wait for data ran out: "Connect timed out."
// or "Read Timeout".
class TimeoutError : public Error {
public:
    explicit TimeoutError(const std::string& message) : Error(message) {}
};

// A TLS failure: a certificate that does not verify, a refused handshake, or
// a body cut off without close_notify; the message is the TLS layer's.
class TlsError : public Error {
public:
    explicit TlsError(const std::string& message) : Error(message) {}
};

// "Connection Closed Gracefully."
class ConnectionClosedGracefully : public Error {
public:
    ConnectionClosedGracefully() : Error("Connection Closed Gracefully.") {}
};

}  // namespace zsr::http
