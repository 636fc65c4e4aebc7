// The HTTP client that speaks with the upload and download scripts: one object
// per client (upload, download, fetch, the window's link test), each with its
// settings, proxy, cookie store, kept connection and answer values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/http/BodySource.h"
#include "common/http/OutputStream.h"
#include "common/http/ProxyParams.h"

namespace zsr::http {

enum class MaxLineAction { Split, Exception };

struct ClientSettings {
    bool HandleRedirects = true;
    int RedirectMaximum = 5;
    size_t MaxLineLength = 1638400;
    MaxLineAction LineAction = MaxLineAction::Split;
    size_t SendBufferSize = 3276800;
    size_t RecvBufferSize = 32768;
    std::string ContentType = "text/html";
    std::string Accept = "text/html, */*";
    std::string UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    // Bounds on connecting and on each wait for data (see README).
    int ConnectTimeoutMs = 60'000;
    int ReadTimeoutMs = 300'000;

    // IdHTTPUpload, IdHTTPDownload and the window's IdHTTP.
    static ClientSettings LongLived();
    // The client made for one file fetch: no redirects, strict line limit.
    static ClientSettings Fetch();
};

class HttpClient {
public:
    explicit HttpClient(ClientSettings settings = ClientSettings::LongLived());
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
