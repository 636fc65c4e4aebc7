// The list-origin table under Wine: the list and what it names fetched by
// WinINet from the demo scripts (php -S, and the TLS peer in front of it,
// started natively by with-tls-peer.sh; the test authority trusted in the
// prefix's root store), beside a witness server that no row may reach.
#include <gtest/gtest.h>

#include "tests/support/ListOriginTable.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TlsPeer.h"
#include "tests/support/win32/TrustedRoot.h"

namespace zsr::test {
namespace {

class ListOrigin : public testing::TestWithParam<std::string> {
protected:
    TlsPeer m_peer;
    TrustedRoot m_trust {m_peer.CaFile()};
    ScriptedServer m_witness;
    ListOriginPeers m_peers {m_peer.Port("backend"), m_peer.Port("good"), m_witness.Port()};
};

TEST_P(ListOrigin, LoadsOnlyFromTheListsOrigin)
{
    const ListOriginCase row = ListOriginCaseNamed(GetParam(), m_peers);
    const ListOriginOutcome outcome = LoadListOriginCase(row, m_peers, m_peer.DataFolder());
    ExpectListOriginOutcome(row, outcome, m_witness.Connections());
}

INSTANTIATE_TEST_SUITE_P(Rows, ListOrigin, testing::ValuesIn(ListOriginCaseNames()),
    [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zsr::test
