// POSIX: TLS by OpenSSL 3. The records travel through a BIO of our own that
// reads and writes the lower stream, so every wait keeps the lower stream's
// bounds. Roots come from OpenSSL's default paths (SSL_CERT_FILE and
// SSL_CERT_DIR honoured). An end of the stream without close_notify is
// reported as such and never taken for a proper end.
#include "platform/tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <exception>

namespace zsr::platform {

// Runs a TLS client session over another ByteStream, with OpenSSL pulling and pushing its records
// through callbacks that call that stream. Start connects, verifies the certificate and hands the
// finished session to a TlsStream, whose SendAll and Receive then carry the plain data. Callbacks
// and methods talk through the shared Impl: BeginCall sets the wait and clears the last call's
// traces, and afterwards the method reads what the callbacks noted there. Once Receive has marked
// the session ended, later reads report Closed without touching OpenSSL.
struct TlsStream::Impl {
    std::unique_ptr<ByteStream> lower;
    SSL_CTX* context = nullptr;
    SSL* session = nullptr;
    // What the BIO saw during the last OpenSSL call.
    int waitMs = 0;
    bool timedOut = false;
    bool lowerEnded = false;
    std::exception_ptr lowerFailure;
    // Whether the session has ended, and whether by close_notify.
    bool ended = false;
    bool endedCleanly = false;

    ~Impl()
    {
        // Frees the BIO as well, since SSL_set_bio gave it to the session; `lower` is destroyed
        // only after this body.
        SSL_free(session);
        SSL_CTX_free(context);
    }

    void BeginCall(int timeoutMs)
    {
        waitMs = timeoutMs;
        timedOut = false;
        // SSL_get_error also looks at the thread's error queue, so an entry left by an earlier
        // call would distort its verdict.
        ERR_clear_error();
    }

    // Exceptions must not unwind through OpenSSL's C frames, so the callbacks park them and this
    // throws them once the call is back. The slot is emptied first, so one failure is not thrown
    // twice.
    void RethrowLowerFailure()
    {
        if (lowerFailure) {
            std::exception_ptr failure = lowerFailure;
            lowerFailure = nullptr;
            std::rethrow_exception(failure);
        }
    }
};

namespace {

using Impl = TlsStream::Impl;

Impl& ImplOf(BIO* bio) { return *static_cast<Impl*>(BIO_get_data(bio)); }

int ReadLower(BIO* bio, char* out, int length)
{
    Impl& impl = ImplOf(bio);
    BIO_clear_retry_flags(bio);
    try {
        const ByteStream::Received received = impl.lower->Receive(out, static_cast<size_t>(length), impl.waitMs);
        switch (received.outcome) {
        case ByteStream::Outcome::Data: return static_cast<int>(received.size);
        case ByteStream::Outcome::Closed: impl.lowerEnded = true; return 0;
        // The retry flag makes SSL_get_error answer SSL_ERROR_WANT_READ; timedOut then tells an
        // expired wait from a record that merely needs another round.
        case ByteStream::Outcome::TimedOut: impl.timedOut = true; BIO_set_retry_read(bio); return -1;
        }
    } catch (...) {
        impl.lowerFailure = std::current_exception();
    }
    return -1;
}

int WriteLower(BIO* bio, const char* in, int length)
{
    Impl& impl = ImplOf(bio);
    BIO_clear_retry_flags(bio);
    try {
        impl.lower->SendAll(in, static_cast<size_t>(length), impl.waitMs);
        return length;
    } catch (...) {
        impl.lowerFailure = std::current_exception();
    }
    return -1;
}

// OpenSSL flushes the BIO during the handshake and takes a refusal as a write failure; nothing is
// buffered here, so the flush simply succeeds.
long ControlLower(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int CreateLower(BIO* bio)
{
    // A BIO not marked as initialised refuses reads and writes.
    BIO_set_init(bio, 1);
    return 1;
}

const BIO_METHOD* LowerStreamMethod()
{
    // One method table serves all sessions and is never freed; the static initialiser builds it
    // once, even with several threads.
    static BIO_METHOD* method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zsr lower stream");
        BIO_meth_set_read(made, ReadLower);
        BIO_meth_set_write(made, WriteLower);
        BIO_meth_set_ctrl(made, ControlLower);
        BIO_meth_set_create(made, CreateLower);
        return made;
    }();
    return method;
}

// Sorts OpenSSL's verify codes into the faults callers can tell apart; a code not listed, such as
// a revoked certificate, becomes Unverified.
TlsFault FaultOfVerifyResult(long result)
{
    switch (result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return TlsFault::Expired;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return TlsFault::HostMismatch;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return TlsFault::UnknownAuthority;
    default:
        return TlsFault::Unverified;
    }
}

void Check(bool ok)
{
    if (!ok)
        throw TlsFailure(TlsFault::HandshakeRefused);
}

}  // namespace

std::unique_ptr<TlsStream> TlsStream::Start(std::unique_ptr<ByteStream> lower, const std::string& hostName, int timeoutMs)
{
    auto impl = std::make_unique<Impl>();
    impl->lower = std::move(lower);
    impl->context = SSL_CTX_new(TLS_client_method());
    Check(impl->context != nullptr);
    Check(SSL_CTX_set_min_proto_version(impl->context, TLS1_2_VERSION) == 1);
    Check(SSL_CTX_set_default_verify_paths(impl->context) == 1);
    // With SSL_VERIFY_PEER and no callback, a certificate that fails verification ends the
    // handshake inside SSL_connect.
    SSL_CTX_set_verify(impl->context, SSL_VERIFY_PEER, nullptr);
    // Whole records in few reads of the lower stream.
    SSL_CTX_set_read_ahead(impl->context, 1);

    impl->session = SSL_new(impl->context);
    Check(impl->session != nullptr);
    X509_VERIFY_PARAM* check = SSL_get0_param(impl->session);
    // An address is matched against the certificate's IP entries and sent without SNI, which
    // carries host names only.
    if (IsIpAddressLiteral(hostName)) {
        Check(X509_VERIFY_PARAM_set1_ip_asc(check, hostName.c_str()) == 1);
    } else {
        Check(SSL_set_tlsext_host_name(impl->session, hostName.c_str()) == 1);
        // "*.example.org" still matches a host, while a pattern such as "www*.example.org" does
        // not.
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        Check(SSL_set1_host(impl->session, hostName.c_str()) == 1);
    }
    BIO* bio = BIO_new(LowerStreamMethod());
    Check(bio != nullptr);
    // The BIO keeps a bare pointer to Impl. It stays valid because moving the unique_ptr into the
    // TlsStream does not move the object itself.
    BIO_set_data(bio, impl.get());
    SSL_set_bio(impl->session, bio, bio);

    // timeoutMs bounds each wait on the lower stream, not the handshake as a whole, which may take
    // several.
    for (;;) {
        impl->BeginCall(timeoutMs);
        const int result = SSL_connect(impl->session);
        if (result == 1)
            break;
        impl->RethrowLowerFailure();
        const int error = SSL_get_error(impl->session, result);
        if (error == SSL_ERROR_WANT_READ && impl->timedOut)
            throw SocketFailure(kWsaTimedOut);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            continue;
        // A verify result other than X509_V_OK names the certificate problem; otherwise the
        // handshake failed for another reason.
        const long verified = SSL_get_verify_result(impl->session);
        throw TlsFailure(verified != X509_V_OK ? FaultOfVerifyResult(verified) : TlsFault::HandshakeRefused);
    }
    return std::make_unique<TlsStream>(std::move(impl));
}

TlsStream::TlsStream(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TlsStream::~TlsStream()
{
    if (!m_impl->ended) {
        // A polite close_notify; a peer that takes nothing does not hold us.
        m_impl->BeginCall(100);
        SSL_shutdown(m_impl->session);
        // A failure while saying goodbye is dropped, as a destructor must not throw.
        m_impl->lowerFailure = nullptr;
    }
}

void TlsStream::SendAll(const char* data, size_t size, int timeoutMs)
{
    while (size > 0) {
        m_impl->BeginCall(timeoutMs);
        size_t written = 0;
        // Partial writes are not enabled, so success means the whole block was taken, and the loop
        // normally runs once. Each record passed down gets the full timeoutMs.
        const int result = SSL_write_ex(m_impl->session, data, size, &written);
        m_impl->RethrowLowerFailure();
        if (result != 1)
            throw TlsFailure(TlsFault::Broken);
        data += written;
        size -= written;
    }
}

ByteStream::Received TlsStream::Receive(char* buffer, size_t capacity, int timeoutMs)
{
    if (m_impl->ended)
        return {Outcome::Closed, 0};
    for (;;) {
        m_impl->BeginCall(timeoutMs);
        size_t got = 0;
        const int result = SSL_read_ex(m_impl->session, buffer, capacity, &got);
        if (result == 1)
            return {Outcome::Data, got};
        m_impl->RethrowLowerFailure();
        const int error = SSL_get_error(m_impl->session, result);
        if (error == SSL_ERROR_WANT_READ && m_impl->timedOut)
            return {Outcome::TimedOut, 0};
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            continue;
        // Set before the cause is sorted out, so even after Broken is thrown the next Receive
        // returns Closed and the destructor sends no close_notify.
        m_impl->ended = true;
        if (error == SSL_ERROR_ZERO_RETURN) {
            m_impl->endedCleanly = true;
            return {Outcome::Closed, 0};
        }
        // OpenSSL 3 reports a bare end of the stream as an error of its own.
        const bool bareEnd = m_impl->lowerEnded
            || ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
        // Closed here leaves endedCleanly false. FetchListDocument then accepts the answer only if
        // its length matches: with Content-Length 500, a body of 500 bytes passes and one of 480
        // is CutOff.
        if (bareEnd)
            return {Outcome::Closed, 0};
        throw TlsFailure(TlsFault::Broken);
    }
}

bool TlsStream::HasNews(int waitMs)
{
    // An ended session counts as news so that the caller goes on to Receive and learns of the end.
    // Bytes already decrypted are asked for first, because the lower stream no longer shows them.
    if (m_impl->ended || SSL_pending(m_impl->session) > 0)
        return true;
    if (!m_impl->lower->HasNews(waitMs))
        return false;
    // Peek, so records without data are taken in and data stays unread.
    m_impl->BeginCall(0);
    char byte = 0;
    size_t got = 0;
    const int result = SSL_peek_ex(m_impl->session, &byte, 1, &got);
    if (result == 1)
        return true;
    const bool lowerFailed = m_impl->lowerFailure != nullptr;
    m_impl->lowerFailure = nullptr;
    const int error = SSL_get_error(m_impl->session, result);
    // Only a peek that ran out of input means no news, for instance after a lone session ticket.
    // Data, an end or a failure all give true, and nothing is thrown from here.
    return lowerFailed || !(error == SSL_ERROR_WANT_READ && m_impl->timedOut);
}

// Stays false while the session is open; only a Receive that meets close_notify turns it true, so
// ask after reading to the end.
bool TlsStream::EndedCleanly() const { return m_impl->endedCleanly; }

}  // namespace zsr::platform
