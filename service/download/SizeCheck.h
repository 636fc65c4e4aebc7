// The size check of a fetched file: the length of the body that arrived held
// against the size the list gives for the file. A server that closes the
// connection without saying how long its answer was, or answers an error
// with status 200, would otherwise have a cut or wrong file taken as whole,
// confirmed, and dropped on its side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "base/LocalDateTime.h"

namespace zsr {

// The byte count a list's size text states: decimal digits only, blanks and
// tabs around them allowed, within 64 bits. Nothing for any other text: a
// size that is no byte count is not checked.
std::optional<uint64_t> ListedByteCount(std::string_view sizeText);

// "Size check: "<name>" has <fetched> bytes, the list says <listed>"
std::string SizeCheckText(const std::string& name, uint64_t fetched, uint64_t listed);

// A fetched file refused because its length is not the listed one: a failed
// fetch. Its message is a SizeCheckText.
class SizeRefused : public Error {
public:
    using Error::Error;
};

// The warning's event-log entry comes at most once an hour: the first after
// a start, then the first an hour or more after the last one (or after the
// clock was set back).
class HourlyReport {
public:
    // Whether an entry is due at `now`; when it is, `now` counts as its time.
    bool Due(const LocalDateTime& now);
    // A start: the next entry is due at once.
    void Reset() { m_last.reset(); }

private:
    std::optional<LocalDateTime> m_last;
};

}  // namespace zsr
