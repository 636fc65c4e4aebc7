// The client's public face: each operation runs one request (with its
// redirects) on the client's state and hands the final body to the caller.
#include "common/http/HttpClient.h"

#include "common/http/ClientState.h"
#include "common/http/RequestRun.h"

namespace zsr::http {
namespace {

class TextSink final : public ResultSink {
public:
    explicit TextSink(std::string& text) : m_text(text) {}
    void Write(const char* data, size_t size) override { m_text.append(data, size); }
    void Restart() override { m_text.clear(); }

private:
    std::string& m_text;
};

class StreamSink final : public ResultSink {
public:
    explicit StreamSink(OutputStream& stream) : m_stream(stream), m_start(stream.Position()) {}
    void Write(const char* data, size_t size) override { m_stream.Write(data, size); }
    void Restart() override
    {
        if (m_stream.Position() != m_start)
            m_stream.TruncateTo(m_start);
    }

private:
    OutputStream& m_stream;
    uint64_t m_start;
};

}  // namespace

struct HttpClient::State : ClientState {
    using ClientState::ClientState;
};

ClientSettings ClientSettings::LongLived() { return {}; }

ClientSettings ClientSettings::Fetch()
{
    ClientSettings settings;
    settings.HandleRedirects = false;
    settings.RedirectMaximum = 15;
    settings.MaxLineLength = 16384;
    settings.LineAction = MaxLineAction::Exception;
    settings.SendBufferSize = 32768;
    return settings;
}

HttpClient::HttpClient(ClientSettings settings, const Clock& clock)
    : m_state(std::make_unique<State>(std::move(settings), clock))
{
}

HttpClient::~HttpClient() = default;

ClientSettings& HttpClient::Settings() { return m_state->settings; }
http::ProxyParams& HttpClient::Proxy() { return m_state->proxy; }

std::string HttpClient::HttpGetText(const std::string& url)
{
    std::string text;
    TextSink sink(text);
    RunRequest(*m_state, Method::Get, url, nullptr, sink);
    return text;
}

void HttpClient::HttpGetStream(const std::string& url, OutputStream& stream)
{
    StreamSink sink(stream);
    RunRequest(*m_state, Method::Get, url, nullptr, sink);
}

void HttpClient::HttpPostForm(const std::string& url, BodySource& form, std::string& answerText)
{
    answerText.clear();
    TextSink sink(answerText);
    RunRequest(*m_state, Method::Post, url, &form, sink);
}

int32_t HttpClient::AnswerCode() const { return m_state->answerCode; }
const std::string& HttpClient::AnswerLine() const { return m_state->answerLine; }

}  // namespace zsr::http
