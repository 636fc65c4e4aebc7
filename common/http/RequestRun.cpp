// The road of one call: read the address, plan the route, reuse or open the
// connection, send, read the answer head, store its cookies, then follow a
// redirect, read a successful body, or fail with the status line. The
// connection is dropped whenever an answer was not read to its end.
#include "common/http/RequestRun.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/Error.h"
#include "base/HttpMessage.h"
#include "common/http/Address.h"
#include "common/http/AnswerHead.h"
#include "common/http/HttpErrors.h"
#include "common/http/Route.h"
#include "platform/tls.h"

namespace zsr::http {
namespace {

constexpr int kFailingBodyWaitMs = 2000;
constexpr int kRedirectBodyWaitMs = 4000;
// How long to look for a close of a kept connection whose server did not
// promise to keep it; one that did is only checked for a close already there.
constexpr int kClosedCheckWaitMs = 1;

class RequestRunner {
public:
    RequestRunner(ClientState& state, Method method, BodySource* form, ResultSink& sink)
        : m_state(state), m_settings(state.settings), m_method(method), m_form(form), m_sink(sink)
    {
    }

    void Run(const std::string& url)
    {
        m_state.answerCode = -1;
        m_state.answerLine.clear();
        std::optional<Address> address = ReadAddress(url);
        int sent = 0;
        while (address)
            address = Exchange(*address, ++sent);
    }

private:
    // One request and its answer; the address to go on to, or nullopt when the call has ended.
    std::optional<Address> Exchange(const Address& address, int sentWithThis)
    {
        m_state.cookies.RemoveExpired();
        const Route route = PlanRoute(address, m_state.proxy);
        Connection& connection = ConnectionFor(route);
        connection.StartRequest(LowSpeedOf());

        AnswerHead head;
        try {
            SendRequest(connection, address, route);
            head = ReadAnswerHead(connection.Input(), LineLimitOf(), m_settings.ReadTimeoutMs,
                [this](const std::string& line, int32_t code) { TakeAnswerValues(line, code); });
        } catch (...) {
            Drop();
            throw;
        }
        m_state.cookies.StoreFromAnswer(head.headers, address.host, address.target);
        const bool keep = KeepsConnection(m_method, head) && !head.headerCut;
        const Framing framing = FramingOf(head.headers);

        if (IsRedirect(head)) {
            if (!m_settings.HandleRedirects) {
                FinishAfterDiscard(head, framing, keep, kFailingBodyWaitMs);
                throw ProtocolError(head.statusLine, head.code);
            }
            FinishAfterDiscard(head, framing, keep, kRedirectBodyWaitMs);
            m_sink.Restart();
            if (sentWithThis >= m_settings.RedirectMaximum)
                return std::nullopt;  // the limit ends the call without failure and without a body
            return ResolveLocation(address, head.headers.Value("Location").value_or(""));
        }
        if (head.code >= 200 && head.code <= 299) {
            if (head.code != 204)
                ReadSuccessfulBody(connection, head, framing);
            Finish(head, keep && m_state.connection && (head.code == 204 || framing.kind != Framing::Kind::UntilClose));
            return std::nullopt;
        }
        FinishAfterDiscard(head, framing, keep, kFailingBodyWaitMs);
        throw ProtocolError(head.statusLine, head.code);
    }

    Connection& ConnectionFor(const Route& route)
    {
        // Every upload opens a connection of its own.
        if (m_method == Method::Post)
            Drop();
        if (m_state.connection
            && !m_state.connection->Leads(route.connectHost, route.connectPort, route.tlsServerName, route.tunnelTarget))
            Drop();
        if (m_state.connection && m_state.connection->GoneStale(m_state.persistencePromised ? 0 : kClosedCheckWaitMs))
            Drop();
        if (!m_state.connection)
            Open(route);
        return *m_state.connection;
    }

    // A new connection: through the proxy's tunnel when https goes through
    // one, then TLS for https.
    void Open(const Route& route)
    {
        m_state.connection = std::make_unique<Connection>(
            route.connectHost, route.connectPort, m_settings.ConnectTimeoutMs, m_settings.RecvBufferSize);
        try {
            if (route.tunnel)
                AskForTunnel(route);
            if (!route.tlsServerName.empty())
                m_state.connection->StartTls(route.tlsServerName, route.tunnelTarget, m_settings.ConnectTimeoutMs);
        } catch (...) {
            Drop();
            throw;
        }
    }

    void SendRequest(Connection& connection, const Address& address, const Route& route)
    {
        const bool post = m_method == Method::Post;
        RequestHeadFields fields;
        fields.method = m_method;
        fields.target = route.requestTarget;
        fields.viaProxy = route.viaProxy;
        fields.contentType = post ? m_form->ContentType() : m_settings.ContentType;
        fields.contentLength = post ? m_form->Length() : 0;
        fields.host = address.host;
        fields.portText = address.portText;
        fields.secure = address.secure;
        fields.accept = m_settings.Accept;
        fields.userAgent = m_settings.UserAgent;
        fields.proxyAuthorization = ProxyCredentials(route.viaProxy);
        fields.cookie = m_state.cookies.CookieHeaderFor(address.host, address.target, address.secure);
        const std::string head = WriteRequestHead(fields);
        connection.Send(head.data(), head.size(), m_settings.ReadTimeoutMs);
        if (post)
            SendForm(connection);
    }

    // The form from its beginning, in pieces of at most SendBufferSize bytes.
    void SendForm(Connection& connection)
    {
        m_form->Rewind();
        uint64_t remaining = m_form->Length();
        const size_t bufferSize = static_cast<size_t>(std::max<uint64_t>(
            1, std::min<uint64_t>(remaining, std::max<size_t>(m_settings.SendBufferSize, 1))));
        std::vector<char> buffer(bufferSize);
        while (remaining > 0) {
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(remaining, bufferSize));
            size_t filled = 0;
            while (filled < wanted) {
                const size_t got = m_form->Read(buffer.data() + filled, wanted - filled);
                if (got == 0)
                    throw Error("The form ended before its announced length");
                filled += got;
            }
            connection.Send(buffer.data(), filled, m_settings.ReadTimeoutMs);
            remaining -= filled;
        }
    }

    std::optional<std::string> ProxyCredentials(bool toProxy) const
    {
        if (!toProxy || !m_state.proxy.BasicAuthentication)
            return std::nullopt;
        return BasicCredentials(m_state.proxy.ProxyUsername, m_state.proxy.ProxyPassword);
    }

    // Asks the proxy on the new connection for a tunnel to the https host. The
    // proxy's answer is no answer of the script: after a 2xx the answer
    // values are those from before it.
    void AskForTunnel(const Route& route)
    {
        const int32_t earlierCode = m_state.answerCode;
        const std::string earlierLine = m_state.answerLine;
        const std::string request =
            TunnelRequest(route.tunnelTarget, m_settings.UserAgent, ProxyCredentials(true).value_or(""));
        m_state.connection->StartRequest(LowSpeedOf());
        m_state.connection->Send(request.data(), request.size(), m_settings.ReadTimeoutMs);
        const AnswerHead head = ReadAnswerHead(m_state.connection->Input(), LineLimitOf(), m_settings.ReadTimeoutMs,
            [this](const std::string& line, int32_t code) { TakeAnswerValues(line, code); });
        if (head.code < 200 || head.code > 299)
            throw ProtocolError(head.statusLine, head.code);
        if (head.headerCut || m_state.connection->Input().HasBufferedBytes())
            throw Error("Undefined situation");
        TakeAnswerValues(earlierLine, earlierCode);
    }

    void ReadSuccessfulBody(Connection& connection, const AnswerHead& head, const Framing& framing)
    {
        if (head.headerCut) {
            Drop();
            throw Error("Undefined situation");
        }
        bool complete = false;
        try {
            complete = ReadBody(connection.Input(), framing, m_sink, ReadingOf(m_settings.ReadTimeoutMs));
        } catch (...) {
            Drop();
            throw;
        }
        // The caller keeps no more: the rest stays unread, so the connection cannot be reused.
        if (!complete) {
            Drop();
            return;
        }
        // Over TLS only close_notify tells a whole body from a cut one.
        if (framing.kind == Framing::Kind::UntilClose && !connection.EndedCleanly()) {
            Drop();
            throw TlsError(platform::TlsFaultText(platform::TlsFault::CutOff));
        }
    }

    void FinishAfterDiscard(const AnswerHead& head, const Framing& framing, bool keep, int waitMs)
    {
        if (head.headerCut) {
            Drop();
            return;
        }
        const bool complete = DiscardBody(m_state.connection->Input(), framing,
            ReadingOf(std::min(waitMs, m_settings.ReadTimeoutMs)));
        Finish(head, keep && complete);
    }

    void Finish(const AnswerHead& head, bool keep)
    {
        if (keep)
            m_state.persistencePromised = PromisesPersistence(head);
        else
            Drop();
    }

    void Drop()
    {
        m_state.connection.reset();
        m_state.persistencePromised = false;
    }

    void TakeAnswerValues(const std::string& line, int32_t code)
    {
        m_state.answerLine = line;
        m_state.answerCode = code;
    }

    LowSpeedLimit LowSpeedOf() const { return {m_settings.LowSpeedBytes, m_settings.LowSpeedTimeMs}; }

    LineLimit LineLimitOf() const { return {m_settings.MaxLineLength, m_settings.LineAction}; }

    BodyReading ReadingOf(int waitMs) const
    {
        return {LineLimitOf(), waitMs, std::max<size_t>(m_settings.RecvBufferSize, 1)};
    }

    ClientState& m_state;
    const ClientSettings& m_settings;
    Method m_method;
    BodySource* m_form;
    ResultSink& m_sink;
};

}  // namespace

void RunRequest(ClientState& state, Method method, const std::string& url, BodySource* form, ResultSink& sink)
{
    RequestRunner(state, method, form, sink).Run(url);
}

}  // namespace zsr::http
