// Win32 under Wine: the peer runs natively, started by with-tls-peer.sh,
// which names its folder (a Unix path, drive Z: under Wine) in ZSR_TLS_PEER.
#include "tests/support/TlsPeer.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace zsr::test {
namespace {

std::string PeerFolder()
{
    const char* folder = std::getenv("ZSR_TLS_PEER");
    if (!folder || !*folder)
        throw std::runtime_error("ZSR_TLS_PEER is not set: run the test through with-tls-peer.sh");
    std::string path = std::string("Z:") + folder;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path + "\\";
}

}  // namespace

struct TlsPeer::Impl {
    std::string folder;
    std::string ports;
};

TlsPeer::TlsPeer() : m_impl(std::make_unique<Impl>())
{
    m_impl->folder = PeerFolder();
    m_impl->ports = ReadFileBytes(m_impl->folder + "ports");
}

TlsPeer::~TlsPeer() = default;

int TlsPeer::Port(const std::string& kind) const { return PortIn(m_impl->ports, kind); }
std::string TlsPeer::CaFile() const { return m_impl->folder + "ca.pem"; }
std::string TlsPeer::DataFolder() const { return m_impl->folder + "data\\"; }

}  // namespace zsr::test
