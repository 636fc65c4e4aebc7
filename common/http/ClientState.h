// What one client keeps between requests: settings, proxy, cookie store, the
// kept connection and the answer values. Shared by the facade and the request run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/http/ClientSettings.h"
#include "common/http/Connection.h"
#include "common/http/CookieStore.h"
#include "common/http/ProxyParams.h"
#include "common/time/Clock.h"

namespace zsr::http {

struct ClientState {
    ClientState(ClientSettings clientSettings, const Clock& clock) : settings(std::move(clientSettings)), cookies(clock) {}

    ClientSettings settings;
    ProxyParams proxy;
    CookieStore cookies;
    std::unique_ptr<Connection> connection;
    // The last answer on the kept connection promised to keep it open.
    bool persistencePromised = false;
    int32_t answerCode = -1;
    std::string answerLine;
};

}  // namespace zsr::http
