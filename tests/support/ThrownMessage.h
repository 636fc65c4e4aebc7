// The message a failure carries to the user, for tests that compare it to the
// letter.
#pragma once

#include <functional>
#include <string>

#include "base/Error.h"

namespace zsr::test {

// The message of the zsr::Error that `action` throws, or "" when it returns.
inline std::string ThrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

}  // namespace zsr::test
