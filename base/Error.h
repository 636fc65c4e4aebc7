// The failure that crosses module boundaries: an exception carrying the exact
// message that the log, the event log or the user will read.
#pragma once

#include <stdexcept>
#include <string>

namespace zsr {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zsr
