// Runs a piece of work so that nothing escapes it: the message of an escaping
// error goes to a handler (stderr when there is none), and a handler that fails
// itself is ignored. The event loops use it so an error ends only its own tick.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <string>

namespace zsr {

using ErrorHandler = std::function<void(const std::string& message)>;

inline void RunGuarded(const std::function<void()>& work, const ErrorHandler& handler)
{
    std::string message;
    try {
        work();
        return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "Unknown exception";
    }
    try {
        if (handler)
            handler(message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    } catch (...) {
        // The handler is the last resort; the loop must go on regardless.
    }
}

}  // namespace zsr
