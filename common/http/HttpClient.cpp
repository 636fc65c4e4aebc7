// Placeholder until the client lands: lets the rest of the tree link.
#include "common/http/HttpClient.h"

#include "common/error/Error.h"

namespace zsr::http {

struct HttpClient::State {
    ClientSettings settings;
    http::ProxyParams proxy;
    int32_t answerCode = -1;
    std::string answerLine;
};

ClientSettings ClientSettings::LongLived() { return {}; }
ClientSettings ClientSettings::Fetch() { return {}; }

HttpClient::HttpClient(ClientSettings settings) : m_state(std::make_unique<State>()) { m_state->settings = settings; }
HttpClient::~HttpClient() = default;
ClientSettings& HttpClient::Settings() { return m_state->settings; }
http::ProxyParams& HttpClient::Proxy() { return m_state->proxy; }
std::string HttpClient::HttpGetText(const std::string&) { throw Error("not implemented"); }
void HttpClient::HttpGetStream(const std::string&, OutputStream&) { throw Error("not implemented"); }
void HttpClient::HttpPostForm(const std::string&, BodySource&, std::string&) { throw Error("not implemented"); }
int32_t HttpClient::AnswerCode() const { return m_state->answerCode; }
const std::string& HttpClient::AnswerLine() const { return m_state->answerLine; }

std::string EncodeQueryValue(std::string_view value) { return std::string(value); }

}  // namespace zsr::http
