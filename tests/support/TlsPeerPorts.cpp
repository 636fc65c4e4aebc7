// Reading the ports file that tls-peer.sh writes.
#include "tests/support/TlsPeer.h"

#include <sstream>
#include <stdexcept>

namespace zsr::test {

// Finds a server's port by name in the text of the ports file, throwing when the name is absent,
// and builds https URLs from it.
int PortIn(const std::string& portsFileText, const std::string& kind)
{
    std::istringstream lines(portsFileText);
    std::string line;
    while (std::getline(lines, line)) {
        // For kind "cut" the line "cut=8443" matches at position 0 and substr(4) leaves "8443";
        // including the "=" keeps a longer name with the same beginning from matching.
        if (line.rfind(kind + "=", 0) == 0)
            return std::stoi(line.substr(kind.size() + 1));
    }
    throw std::runtime_error("the TLS peer has no port for " + kind);
}

std::string TlsPeer::Url(const std::string& kind, const std::string& script, const std::string& host) const
{
    return "https://" + host + ":" + std::to_string(Port(kind)) + "/" + script;
}

}  // namespace zsr::test
