// The HTTP client that speaks with the upload and download scripts: one object
// per client (upload, download, fetch, the window's link test), each with its
// settings, proxy, cookie store, kept connection and answer values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/http/BodySource.h"
#include "common/http/ClientSettings.h"
#include "common/http/OutputStream.h"
#include "common/http/ProxyParams.h"
#include "common/time/Clock.h"

namespace zsr::http {

class HttpClient {
public:
    // Cookie expiry is counted on `clock`.
    explicit HttpClient(ClientSettings settings = ClientSettings::LongLived(), const Clock& clock = SystemClock());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    ClientSettings& Settings();
    http::ProxyParams& Proxy();

    // GET; the final answer's body as 8-bit text.
    std::string HttpGetText(const std::string& url);
    // GET; the final answer's body written to `stream` as it arrives.
    void HttpGetStream(const std::string& url, OutputStream& stream);
    // POST of `form`; `answerText` gets the final answer's body, and after a
    // failure what arrived of a successful answer's body (else empty).
    void HttpPostForm(const std::string& url, BodySource& form, std::string& answerText);

    int32_t AnswerCode() const;
    const std::string& AnswerLine() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Percent-encodes one query value: every byte but ASCII letters, digits and
// "-", ".", "_", "~" becomes "%" and two upper-case hex digits.
std::string EncodeQueryValue(std::string_view value);

}  // namespace zsr::http
