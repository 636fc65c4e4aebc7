// Helpers for HTTP client tests: an in-memory form and stream, a way to
// catch a failure's message, and the placeholder for the server's port in
// expected request bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/http/BodySource.h"
#include "common/http/OutputStream.h"

namespace zsr::test {

// A form whose bytes are in memory; counts how often it was rewound.
class MemoryForm final : public http::BodySource {
public:
    MemoryForm(std::string contentType, std::string body) : m_contentType(std::move(contentType)), m_body(std::move(body)) {}
    std::string ContentType() const override { return m_contentType; }
    uint64_t Length() const override { return m_body.size(); }
    void Rewind() override
    {
        m_position = 0;
        ++m_rewinds;
    }
    size_t Read(char* buffer, size_t capacity) override;
    int Rewinds() const { return m_rewinds; }

private:
    std::string m_contentType;
    std::string m_body;
    size_t m_position = 0;
    int m_rewinds = 0;
};

// A stream in memory that remembers the size of every write.
class MemoryStream final : public http::OutputStream {
public:
    void Write(const char* data, size_t size) override;
    uint64_t Position() const override { return m_bytes.size(); }
    void TruncateTo(uint64_t position) override { m_bytes.resize(position); }
    std::string m_bytes;
    std::vector<size_t> m_writes;
};

// The message of the failure `action` ends with; nullopt when it succeeds.
std::optional<std::string> FailureOf(const std::function<void()>& action);

// `text` with every "{port}" replaced by the port.
std::string WithPort(std::string text, int port);

// The header lines every GET carries after its request line, for a host
// written as "127.0.0.1:{port}".
std::string GetHeaders();

}  // namespace zsr::test
