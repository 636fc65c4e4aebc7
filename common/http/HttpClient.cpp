// The client's public face: each operation runs one request (with its
// redirects) on the client's state and hands the final body to the caller.
#include "common/http/HttpClient.h"

#include <algorithm>
#include <chrono>

#include "common/http/ClientState.h"
#include "common/http/RequestRun.h"

namespace zsr::http {
namespace {

// Keeps a text answer within the client's bounds on its size and on the time
// spent reading it; past either, the text ends with the cut note.
class TextSink final : public ResultSink {
public:
    // The deadline is fixed when the sink is made, before the request runs, and the bounds are
    // copied, so later changes to the settings do not reach this sink.
    TextSink(std::string& text, const ClientSettings& settings)
        : m_text(text), m_maxSize(settings.MaxAnswerText),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.AnswerTextTimeMs))
    {
    }

    void Write(const char* data, size_t size) override
    {
        // With a maximum of 10 and 7 bytes kept, a write of 5 has room for 3: those are appended,
        // and the text is cut because 5 exceeds 3. A write that just fills the room is not cut for
        // its size. The inner minimum keeps the unsigned subtraction from wrapping.
        const size_t room = m_maxSize - std::min(m_maxSize, m_kept);
        m_text.append(data, std::min(size, room));
        m_kept += std::min(size, room);
        if (size > room || std::chrono::steady_clock::now() >= m_deadline)
            Cut();
    }

    // The writer has to stop once this is true, since a further Write could append the note again.
    bool Full() const override { return m_full; }

    // Drops the text so far, with its note, for a new body. The deadline stays, so all bodies of
    // one request share the same time.
    void Restart() override
    {
        m_text.clear();
        m_kept = 0;
        m_full = false;
    }

private:
    void Cut()
    {
        // The note is not counted in m_kept, so the text may exceed the maximum by the note's
        // length.
        m_text += kAnswerCutNote;
        m_full = true;
    }

    std::string& m_text;
    size_t m_maxSize;
    std::chrono::steady_clock::time_point m_deadline;
    size_t m_kept = 0;
    bool m_full = false;
};

class StreamSink final : public ResultSink {
public:
    // The starting position is remembered so that Restart removes only what this request wrote and
    // keeps what the stream held before.
    explicit StreamSink(OutputStream& stream) : m_stream(stream), m_start(stream.Position()) {}
    void Write(const char* data, size_t size) override { m_stream.Write(data, size); }
    void Restart() override
    {
        // A stream to which nothing was written is not asked to truncate.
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
    // A line over 16384 characters fails the request instead of being cut and read on as a next
    // line.
    settings.LineAction = MaxLineAction::Exception;
    settings.SendBufferSize = 32768;
    return settings;
}

HttpClient::HttpClient(ClientSettings settings, const Clock& clock)
    : m_state(std::make_unique<State>(std::move(settings), clock))
{
}

// Defined here, where State is a complete type, as unique_ptr needs to delete it.
HttpClient::~HttpClient() = default;

ClientSettings& HttpClient::Settings() { return m_state->settings; }
http::ProxyParams& HttpClient::Proxy() { return m_state->proxy; }

// The text is local, so when RunRequest throws, the part already received is lost; HttpPostForm
// leaves it with the caller.
std::string HttpClient::HttpGetText(const std::string& url)
{
    std::string text;
    TextSink sink(text, m_state->settings);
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
    // The sink appends, so text from an earlier call must go first.
    answerText.clear();
    TextSink sink(answerText, m_state->settings);
    RunRequest(*m_state, Method::Post, url, &form, sink);
}

int32_t HttpClient::AnswerCode() const { return m_state->answerCode; }
const std::string& HttpClient::AnswerLine() const { return m_state->answerLine; }

}  // namespace zsr::http
