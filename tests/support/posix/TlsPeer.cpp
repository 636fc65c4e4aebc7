// POSIX: the peer is started for the test, in a folder of its own, in front
// of a php -S of its own, and stopped by the script (by PID) afterwards.
#include "tests/support/TlsPeer.h"

#include <cstdlib>
#include <stdexcept>

#include "tests/support/TempDir.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

const std::string kScript = std::string(ZSR_SOURCE_DIR) + "/tests/support/tls/tls-peer.sh";

}  // namespace

struct TlsPeer::Impl {
    PhpServer backend;
    TempDir folder;
    std::string ports;
};

TlsPeer::TlsPeer() : m_impl(std::make_unique<Impl>())
{
    const std::string command = kScript + " start '" + m_impl->folder.Path().string() + "' "
        + std::to_string(m_impl->backend.Port());
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the TLS peer did not start");
    m_impl->ports = ReadFileBytes(m_impl->folder.File("ports"));
}

TlsPeer::~TlsPeer()
{
    const std::string command = kScript + " stop '" + m_impl->folder.Path().string() + "'";
    [[maybe_unused]] const int stopped = std::system(command.c_str());
}

int TlsPeer::Port(const std::string& kind) const { return PortIn(m_impl->ports, kind); }
std::string TlsPeer::CaFile() const { return m_impl->folder.File("ca.pem"); }
std::string TlsPeer::DataFolder() const { return m_impl->backend.DataFolder(); }

}  // namespace zsr::test
