// The list-origin table on Linux: the demo scripts under php -S, the TLS peer
// in front of them (its test authority trusted through SSL_CERT_FILE), and a
// witness server on another port of 127.0.0.1 that no row may reach.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/ListOriginTable.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TlsPeer.h"
#include "tests/support/posix/ScopedEnvironment.h"

namespace zsr::test {
namespace {

// One peer for the whole program: making its certificates takes a while.
std::unique_ptr<TlsPeer> s_peer;

class PeerEnvironment : public testing::Environment {
public:
    void SetUp() override { s_peer = std::make_unique<TlsPeer>(); }
    void TearDown() override { s_peer.reset(); }
};

testing::Environment* const kPeerEnvironment = testing::AddGlobalTestEnvironment(new PeerEnvironment);

class ListOrigin : public testing::TestWithParam<std::string> {
protected:
    ScopedEnvironment m_trust {"SSL_CERT_FILE", s_peer->CaFile().c_str()};
    ScopedEnvironment m_noProxy {"http_proxy", nullptr};
    ScopedEnvironment m_noSecureProxy {"https_proxy", nullptr};
    ScriptedServer m_witness;
    ListOriginPeers m_peers {s_peer->Port("backend"), s_peer->Port("good"), m_witness.Port()};
};

TEST_P(ListOrigin, LoadsOnlyFromTheListsOrigin)
{
    const ListOriginCase row = ListOriginCaseNamed(GetParam(), m_peers);
    const ListOriginOutcome outcome = LoadListOriginCase(row, m_peers, s_peer->DataFolder());
    ExpectListOriginOutcome(row, outcome, m_witness.Connections());
}

INSTANTIATE_TEST_SUITE_P(Rows, ListOrigin, testing::ValuesIn(ListOriginCaseNames()),
    [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zsr::test
