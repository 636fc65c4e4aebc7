// Shared by the HTTP client tests.
#include "tests/support/HttpTestSupport.h"

#include <algorithm>
#include <exception>

namespace zsr::test {

size_t MemoryForm::Read(char* buffer, size_t capacity)
{
    // Short reads mark the end: a 10-byte body read with capacity 4 gives 4, 4, 2 and then 0 until
    // Rewind() sets the position back.
    const size_t size = std::min(capacity, m_body.size() - m_position);
    m_body.copy(buffer, size, m_position);
    m_position += size;
    return size;
}

void MemoryStream::Write(const char* data, size_t size)
{
    m_bytes.append(data, size);
    m_writes.push_back(size);
}

std::optional<std::string> FailureOf(const std::function<void()>& action)
{
    // Only exceptions derived from std::exception become a message; anything else passes through
    // to the caller.
    try {
        action();
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

std::string WithPort(std::string text, int port)
{
    const std::string placeholder = "{port}";
    // The search resumes where the port was just written; digits cannot contain the placeholder,
    // so the loop ends.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
        text.replace(at, placeholder.size(), std::to_string(port));
    return text;
}

std::string GetHeaders()
{
    return "Content-Type: text/html\r\n"
           "Host: 127.0.0.1:{port}\r\n"
           "Accept: text/html, */*\r\n"
           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
}

}  // namespace zsr::test
