// Win32: TLS by Schannel (SSPI). The server's chain is checked here, not left
// to Schannel: CertGetCertificateChain against the system store and the SSL
// policy with the host name, so that each refusal maps onto its message.
// Records are read from the lower stream into a buffer of our own; an end
// of that stream without close_notify is reported as such.
#include "platform/tls.h"

#define SECURITY_WIN32
#include <windows.h>
#include <schannel.h>
#include <security.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <vector>

#ifndef SP_PROT_TLS1_3_CLIENT
// Runs a TLS client over a lower byte stream. Start acquires credentials, loops through the
// handshake and checks the server's certificate before it hands out a stream, so no application
// data moves until the chain and host name have passed. After that, sending encrypts piece by
// piece into one record buffer, while Receive and HasNews both go through Fill, which turns
// buffered records into plain bytes. The handshake and Fill share the incoming buffer, so records
// that arrive together with the last handshake message are kept for the first read.
#define SP_PROT_TLS1_3_CLIENT 0x00002000
#endif

namespace zsr::platform {
namespace {

constexpr size_t kIncomingCapacity = 64 * 1024;
// ALLOCATE_MEMORY makes Schannel allocate the output tokens, which is why they are released with
// FreeContextBuffer. MANUAL_CRED_VALIDATION leaves the certificate decision to
// VerifyServerCertificate.
constexpr DWORD kContextRequest = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY
    | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_EXTENDED_ERROR | ISC_REQ_MANUAL_CRED_VALIDATION;

// Whether the record at the start of `record` is an alert: its type says so
// under TLS 1.2; under TLS 1.3 an encrypted two-byte alert has 19 bytes (one
// byte of inner type and a 16-byte tag). Some Schannels (Wine's) decrypt a
// close_notify to no data instead of reporting SEC_I_CONTEXT_EXPIRED.
bool LooksLikeAlert(const char* record, size_t size)
{
    // A record header is five bytes: type, two bytes of version, two of length. With fewer there
    // is nothing to judge yet.
    if (size < 5)
        return false;
    const unsigned type = static_cast<unsigned char>(record[0]);
    // The length is big-endian: header bytes 23, 3, 3, 0, 19 give 0 * 256 + 19 = 19, which counts
    // as an alert. Two bytes of real data under TLS 1.3 have the same length, so Fill also
    // requires that decryption gave no data.
    const unsigned length = static_cast<unsigned char>(record[3]) * 256u + static_cast<unsigned char>(record[4]);
    return type == 21 || (type == 23 && length == 19);
}

// Widens char by char without a code page, so ASCII host names come through unchanged.
std::wstring Widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The cast is needed because the CERT_E_ and TRUST_E_ constants are signed HRESULTs while the
// policy status holds a DWORD. Codes not listed fall to Unverified, so an unknown error still
// refuses the connection.
TlsFault FaultOfPolicyError(DWORD error)
{
    switch (static_cast<HRESULT>(error)) {
    case CERT_E_EXPIRED:
    case CERT_E_VALIDITYPERIODNESTING:
        return TlsFault::Expired;
    case CERT_E_CN_NO_MATCH:
        return TlsFault::HostMismatch;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_UNTRUSTEDCA:
    case CERT_E_CHAINING:
    case TRUST_E_CERT_SIGNATURE:
        return TlsFault::UnknownAuthority;
    default:
        return TlsFault::Unverified;
    }
}

// The chain of the server's certificate against the system's roots, and the
// host name: nothing when it verifies.
void VerifyServerCertificate(PCtxtHandle context, const std::string& hostName)
{
    PCCERT_CONTEXT certificate = nullptr;
    if (QueryContextAttributesA(context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK || !certificate)
        throw TlsFailure(TlsFault::HandshakeRefused);
    LPSTR serverUsage[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA chainPara {};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = serverUsage;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The certificate's own store is passed as an additional one, so that intermediates the server
    // sent can be used to build the chain. A chain is also returned for a certificate that is not
    // trusted; success here only means there is something to judge.
    const BOOL built = CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara, 0, nullptr, &chain);
    CertFreeCertificateContext(certificate);
    if (!built || !chain)
        throw TlsFailure(TlsFault::Unverified);

    std::wstring serverName = Widened(hostName);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA sslPara {};
    sslPara.cbSize = sizeof sslPara;
    sslPara.dwAuthType = AUTHTYPE_SERVER;
    // The policy compares this name with the certificate. The pointer is borrowed, so serverName
    // has to live until the policy call returns.
    sslPara.pwszServerName = serverName.data();
    CERT_CHAIN_POLICY_PARA policyPara {};
    policyPara.cbSize = sizeof policyPara;
    policyPara.pvExtraPolicyPara = &sslPara;
    CERT_CHAIN_POLICY_STATUS policyStatus {};
    policyStatus.cbSize = sizeof policyStatus;
    const BOOL checked = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &policyStatus);
    // Copied out before the chain is freed, because the checks below throw and would otherwise
    // leak the chain or read freed memory.
    const DWORD trust = chain->TrustStatus.dwErrorStatus;
    CertFreeCertificateChain(chain);
    // A false return means the policy could not be evaluated at all; the verdict itself is in
    // policyStatus.dwError.
    if (!checked)
        throw TlsFailure(TlsFault::Unverified);
    if (policyStatus.dwError != 0)
        throw TlsFailure(FaultOfPolicyError(policyStatus.dwError));
    // Some SSL policies pass a chain that ends at no root; the chain says so.
    if (trust & (CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_UNTRUSTED_ROOT))
        throw TlsFailure(TlsFault::UnknownAuthority);
    // Trust comes before time: an expired chain that also ends at an untrusted root is reported as
    // UnknownAuthority. The last check refuses whatever flag is left.
    if (trust & CERT_TRUST_IS_NOT_TIME_VALID)
        throw TlsFailure(TlsFault::Expired);
    if (trust != CERT_TRUST_NO_ERROR)
        throw TlsFailure(TlsFault::Unverified);
}

}  // namespace

// The connection's state, kept apart from TlsStream so that Start can fail halfway and still
// release exactly what was acquired.
struct TlsStream::Impl {
    std::unique_ptr<ByteStream> lower;
    CredHandle credentials {};
    CtxtHandle context {};
    bool haveCredentials = false;
    bool haveContext = false;
    // Header, trailer and maximum message size; filled at the end of Handshake and needed by
    // SendAll.
    SecPkgContext_StreamSizes sizes {};
    // Records received and not yet decrypted.
    std::vector<char> incoming = std::vector<char>(kIncomingCapacity);
    // Bytes [0, incomingSize) of incoming are valid and start at a record boundary; new bytes are
    // appended behind them.
    size_t incomingSize = 0;
    // Decrypted bytes not yet handed out.
    std::vector<char> plain;
    // Bytes from plainBegin to the end of plain are unread; when the two are equal, Fill has to
    // decrypt more.
    size_t plainBegin = 0;
    // Set on either kind of end, after which Fill reports Closed once plain is used up.
    // endedCleanly is added only for a close_notify, so a bare end of the lower stream leaves it
    // false.
    bool ended = false;
    bool endedCleanly = false;

    ~Impl()
    {
        // The flags tell live handles from the zeroed initial ones, and the context goes before
        // the credentials it was made with.
        if (haveContext)
            DeleteSecurityContext(&context);
        if (haveCredentials)
            FreeCredentialsHandle(&credentials);
    }

    // Sends and frees a token Schannel produced.
    void SendToken(SecBuffer& token, int timeoutMs)
    {
        if (token.pvBuffer && token.cbBuffer > 0) {
            try {
                lower->SendAll(static_cast<const char*>(token.pvBuffer), token.cbBuffer, timeoutMs);
            } catch (...) {
                // The token is Schannel's memory, so it must be freed even when sending throws.
                // Clearing the pointer keeps a caller that cleans up afterwards, such as
                // SendCloseNotify, from freeing it twice.
                FreeContextBuffer(token.pvBuffer);
                token.pvBuffer = nullptr;
                throw;
            }
        }
        if (token.pvBuffer)
            FreeContextBuffer(token.pvBuffer);
        token.pvBuffer = nullptr;
    }

    // More records from the lower stream; Data, or why none came.
    Outcome ReceiveMore(int timeoutMs)
    {
        // A full buffer that still needs more bytes holds no complete message, so waiting could
        // not help, and the receive below would have no room.
        if (incomingSize == incoming.size())
            throw TlsFailure(TlsFault::Broken);
        const Received received = lower->Receive(incoming.data() + incomingSize, incoming.size() - incomingSize, timeoutMs);
        if (received.outcome == Outcome::Data)
            incomingSize += received.size;
        return received.outcome;
    }

    // Moves the unconsumed tail to the front of incoming. With 500 bytes held and 120 extra, the
    // tail starts at 380 and incomingSize becomes 120. The place is computed from the count rather
    // than taken from pvBuffer, and memmove is used because a long tail overlaps its destination.
    void KeepExtra(const SecBuffer& extra)
    {
        if (extra.BufferType == SECBUFFER_EXTRA && extra.cbBuffer > 0) {
            std::memmove(incoming.data(), incoming.data() + incomingSize - extra.cbBuffer, extra.cbBuffer);
            incomingSize = extra.cbBuffer;
        } else {
            incomingSize = 0;
        }
    }

    // One round of the handshake with what has been received; the status of
    // InitializeSecurityContext.
    SECURITY_STATUS Step(const std::string& hostName, bool first, int timeoutMs)
    {
        SecBuffer input[2] {};
        input[0].BufferType = SECBUFFER_TOKEN;
        input[0].pvBuffer = incoming.data();
        input[0].cbBuffer = static_cast<unsigned long>(incomingSize);
        // Schannel turns this empty buffer into SECBUFFER_EXTRA when it did not consume all the
        // input; KeepExtra looks for that below.
        input[1].BufferType = SECBUFFER_EMPTY;
        SecBufferDesc inputDesc {SECBUFFER_VERSION, 2, input};
        SecBuffer output[1] {};
        output[0].BufferType = SECBUFFER_TOKEN;
        SecBufferDesc outputDesc {SECBUFFER_VERSION, 1, output};
        // No SNI for an IP address.
        std::string target = IsIpAddressLiteral(hostName) ? std::string() : hostName;
        unsigned long attributes = 0;
        const SECURITY_STATUS status = InitializeSecurityContextA(&credentials, first ? nullptr : &context,
            target.empty() ? nullptr : target.data(), kContextRequest, 0, 0, first ? nullptr : &inputDesc, 0, &context,
            &outputDesc, &attributes, nullptr);
        // Only a successful first call creates a context, so only then may the destructor delete
        // one.
        if (first && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK))
            haveContext = true;
        // Nothing was consumed: incoming stays as it is, and the same bytes are offered again with
        // more behind them.
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (output[0].pvBuffer)
                FreeContextBuffer(output[0].pvBuffer);
            return status;
        }
        if (!first)
            KeepExtra(input[1]);
        // A failing handshake may still produce a token, an alert that tells the peer why, so it
        // is sent before the failure is returned.
        if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED || (FAILED(status) && output[0].cbBuffer > 0))
            SendToken(output[0], timeoutMs);
        else if (output[0].pvBuffer)
            FreeContextBuffer(output[0].pvBuffer);
        return status;
    }

    // Alternates Step and ReceiveMore until Schannel reports success or failure. timeoutMs bounds
    // each single wait, not the handshake as a whole.
    void Handshake(const std::string& hostName, int timeoutMs)
    {
        SECURITY_STATUS status = Step(hostName, true, timeoutMs);
        while (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_INCOMPLETE_MESSAGE) {
            // Bytes left over from the last step are tried first; waiting for more while the next
            // message is already here could stall until the timeout.
            if (status == SEC_E_INCOMPLETE_MESSAGE || incomingSize == 0) {
                const Outcome outcome = ReceiveMore(timeoutMs);
                if (outcome == Outcome::TimedOut)
                    throw SocketFailure(kWsaTimedOut);
                if (outcome == Outcome::Closed)
                    throw TlsFailure(TlsFault::HandshakeRefused);
            }
            status = Step(hostName, false, timeoutMs);
        }
        if (status != SEC_E_OK)
            throw TlsFailure(TlsFault::HandshakeRefused);
        if (QueryContextAttributesA(&context, SECPKG_ATTR_STREAM_SIZES, &sizes) != SEC_E_OK)
            throw TlsFailure(TlsFault::HandshakeRefused);
    }

    // Decrypts received records until some data is there, the peer has ended,
    // or a wait runs out.
    Outcome Fill(int timeoutMs)
    {
        // A loop, because a record may carry no application data. Unread plain bytes skip it, so
        // they are never overwritten.
        while (plainBegin == plain.size()) {
            if (ended)
                return Outcome::Closed;
            if (incomingSize == 0) {
                const Outcome outcome = ReceiveMore(timeoutMs);
                if (outcome == Outcome::Closed)
                    ended = true;
                if (outcome != Outcome::Data)
                    return outcome;
            }
            SecBuffer buffers[4] {};
            buffers[0].BufferType = SECBUFFER_DATA;
            buffers[0].pvBuffer = incoming.data();
            buffers[0].cbBuffer = static_cast<unsigned long>(incomingSize);
            for (int i = 1; i < 4; ++i)
                buffers[i].BufferType = SECBUFFER_EMPTY;
            SecBufferDesc desc {SECBUFFER_VERSION, 4, buffers};
            // Must be asked before DecryptMessage, which works in place and may change the buffer.
            const bool alert = LooksLikeAlert(incoming.data(), incomingSize);
            const SECURITY_STATUS status = DecryptMessage(&context, &desc, 0, nullptr);
            if (status == SEC_E_INCOMPLETE_MESSAGE) {
                // Only part of a record is here. It stays in incoming, also when the wait times
                // out, so a later call can go on from it.
                const Outcome outcome = ReceiveMore(timeoutMs);
                if (outcome == Outcome::Closed)
                    ended = true;
                if (outcome != Outcome::Data)
                    return outcome;
                continue;
            }
            if (status == SEC_I_CONTEXT_EXPIRED) {
                ended = true;
                endedCleanly = true;
                return Outcome::Closed;
            }
            if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE)
                throw TlsFailure(TlsFault::Broken);
            // The decrypted data lies inside incoming, so it is copied to plain before KeepExtra
            // moves the following records over it.
            const SecBuffer* extra = nullptr;
            for (const SecBuffer& buffer : buffers) {
                if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0) {
                    const char* data = static_cast<const char*>(buffer.pvBuffer);
                    plain.assign(data, data + buffer.cbBuffer);
                    plainBegin = 0;
                }
                if (buffer.BufferType == SECBUFFER_EXTRA)
                    extra = &buffer;
            }
            if (extra)
                KeepExtra(*extra);
            else
                incomingSize = 0;
            if (status == SEC_E_OK && alert && plainBegin == plain.size()) {
                ended = true;
                endedCleanly = true;
                return Outcome::Closed;
            }
            // Post-handshake messages (TLS 1.3 tickets) go back to Schannel.
            if (status == SEC_I_RENEGOTIATE) {
                // The kept extra bytes are the message Schannel wants. The context already exists,
                // so no host name is needed.
                const SECURITY_STATUS renewed = Step(std::string(), false, timeoutMs);
                if (renewed != SEC_E_OK && renewed != SEC_I_CONTINUE_NEEDED)
                    throw TlsFailure(TlsFault::Broken);
            }
        }
        return Outcome::Data;
    }

    // Best effort: the control token marks the context for shutdown, and the next
    // InitializeSecurityContext call produces the close_notify. It runs from a destructor, so send
    // failures are swallowed and the wait is limited to 100 ms.
    void SendCloseNotify()
    {
        DWORD type = SCHANNEL_SHUTDOWN;
        SecBuffer token {sizeof type, SECBUFFER_TOKEN, &type};
        SecBufferDesc tokenDesc {SECBUFFER_VERSION, 1, &token};
        if (ApplyControlToken(&context, &tokenDesc) != SEC_E_OK)
            return;
        SecBuffer output {0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc outputDesc {SECBUFFER_VERSION, 1, &output};
        unsigned long attributes = 0;
        const SECURITY_STATUS status = InitializeSecurityContextA(&credentials, &context, nullptr, kContextRequest, 0, 0,
            nullptr, 0, &context, &outputDesc, &attributes, nullptr);
        try {
            if (status == SEC_E_OK || status == SEC_I_CONTEXT_EXPIRED)
                SendToken(output, 100);
        } catch (...) {
        }
        if (output.pvBuffer)
            FreeContextBuffer(output.pvBuffer);
    }
};

// Returns a stream only after both handshake and verification succeed; on a throw, Impl's
// destructor releases the handles and the lower stream.
std::unique_ptr<TlsStream> TlsStream::Start(std::unique_ptr<ByteStream> lower, const std::string& hostName, int timeoutMs)
{
    auto impl = std::make_unique<Impl>();
    impl->lower = std::move(lower);
    SCHANNEL_CRED credentials {};
    credentials.dwVersion = SCHANNEL_CRED_VERSION;
    // Schannel will not judge the certificate itself with this flag, so the
    // VerifyServerCertificate call below must stay.
    credentials.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    // TLS 1.3 where the system has it; TLS 1.2 alone where asking for 1.3 is refused.
    SECURITY_STATUS status = SEC_E_UNSUPPORTED_FUNCTION;
    for (const DWORD protocols : {DWORD(SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT), DWORD(SP_PROT_TLS1_2_CLIENT)}) {
        credentials.grbitEnabledProtocols = protocols;
        status = AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND, nullptr,
            &credentials, nullptr, nullptr, &impl->credentials, nullptr);
        if (status == SEC_E_OK)
            break;
    }
    if (status != SEC_E_OK)
        throw TlsFailure(TlsFault::HandshakeRefused);
    impl->haveCredentials = true;
    impl->Handshake(hostName, timeoutMs);
    VerifyServerCertificate(&impl->context, hostName);
    return std::make_unique<TlsStream>(std::move(impl));
}

TlsStream::TlsStream(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TlsStream::~TlsStream()
{
    // Once the peer or the lower stream has ended, no close_notify is sent.
    if (!m_impl->ended)
        m_impl->SendCloseNotify();
}

void TlsStream::SendAll(const char* data, size_t size, int timeoutMs)
{
    const SecPkgContext_StreamSizes& sizes = m_impl->sizes;
    // One buffer serves every record, laid out as header, data, trailer, because EncryptMessage
    // works in place.
    std::vector<char> record(sizes.cbHeader + sizes.cbMaximumMessage + sizes.cbTrailer);
    while (size > 0) {
        // With a maximum of 16384, for example, 40000 bytes go out as 16384, 16384 and 7232.
        const size_t piece = std::min<size_t>(size, sizes.cbMaximumMessage);
        std::memcpy(record.data() + sizes.cbHeader, data, piece);
        SecBuffer buffers[4] {};
        buffers[0] = {sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()};
        buffers[1] = {static_cast<unsigned long>(piece), SECBUFFER_DATA, record.data() + sizes.cbHeader};
        // The trailer follows the piece directly, not the maximum size, so that a short record is
        // still contiguous.
        buffers[2] = {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes.cbHeader + piece};
        buffers[3] = {0, SECBUFFER_EMPTY, nullptr};
        SecBufferDesc desc {SECBUFFER_VERSION, 4, buffers};
        if (EncryptMessage(&m_impl->context, 0, &desc, 0) != SEC_E_OK)
            throw TlsFailure(TlsFault::Broken);
        // The sizes are read back from the buffers because EncryptMessage may set a trailer
        // shorter than the room reserved.
        m_impl->lower->SendAll(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer, timeoutMs);
        data += piece;
        size -= piece;
    }
}

ByteStream::Received TlsStream::Receive(char* buffer, size_t capacity, int timeoutMs)
{
    const Outcome outcome = m_impl->Fill(timeoutMs);
    if (outcome != Outcome::Data)
        return {outcome, 0};
    // Hands out at most what is already decrypted: with 1000 bytes and a capacity of 600, this
    // call gives 600 and the next 400, without touching the lower stream.
    const size_t size = std::min(capacity, m_impl->plain.size() - m_impl->plainBegin);
    std::memcpy(buffer, m_impl->plain.data() + m_impl->plainBegin, size);
    m_impl->plainBegin += size;
    return {Outcome::Data, size};
}

// News is data, an end or a failure, whatever Receive would answer without waiting. Bytes on the
// lower stream alone do not count, since they may be only part of a record or carry no data;
// Fill(0) decides by decrypting.
bool TlsStream::HasNews(int waitMs)
{
    if (m_impl->ended || m_impl->plainBegin < m_impl->plain.size())
        return true;
    // Records already buffered would not show on the lower stream, so it is asked only when
    // incoming is empty.
    if (m_impl->incomingSize == 0 && !m_impl->lower->HasNews(waitMs))
        return false;
    try {
        return m_impl->Fill(0) != Outcome::TimedOut;
    } catch (const std::exception&) {
        return true;
    }
}

bool TlsStream::EndedCleanly() const { return m_impl->endedCleanly; }

}  // namespace zsr::platform
