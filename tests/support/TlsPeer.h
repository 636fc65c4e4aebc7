// The local TLS peer of the https tests (tests/support/tls/tls-peer.sh):
// nginx with ssl in front of php -S serving the demo scripts, certificates
// of a test authority made for the run, and a scripted TLS server that cuts
// bodies off. On Linux the test starts it; under Wine the wrapper that runs
// the test program has started it and names its folder in ZSR_TLS_PEER.
#pragma once

#include <memory>
#include <string>

namespace zsr::test {

class TlsPeer {
public:
    TlsPeer();
    ~TlsPeer();
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;

    // The port of a server: "good", "otherca", "expired", "wronghost", "cut",
    // or "backend" (the plain http server behind them).
    int Port(const std::string& kind) const;
    // "https://<host>:<port>/<script>" for the server of that kind.
    std::string Url(const std::string& kind, const std::string& script, const std::string& host = "localhost") const;
    // The test authority's certificate (PEM), as a path of this platform.
    std::string CaFile() const;
    // The demo scripts' data folder, with a trailing separator.
    std::string DataFolder() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The "name=value" lines of a peer's ports file.
int PortIn(const std::string& portsFileText, const std::string& kind);

}  // namespace zsr::test
