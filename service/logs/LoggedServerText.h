// A server's text as the logs keep it. A confirmation's answer is logged for
// every present file on every tick, so a server that answers at length could
// otherwise fill the disk through the logs.
#pragma once

#include <cstddef>
#include <string>

namespace zsr {

// The longest server text a log entry keeps, and what stands after a text cut there.
inline constexpr size_t kLoggedServerTextLimit = 4096;
inline constexpr const char* kLoggedServerTextCutNote = "\r\n(answer cut for the log at 4 KiB)";

// `text` itself up to kLoggedServerTextLimit bytes; a longer one is its first
// kLoggedServerTextLimit bytes followed by kLoggedServerTextCutNote.
std::string LoggedServerText(const std::string& text);

}  // namespace zsr
