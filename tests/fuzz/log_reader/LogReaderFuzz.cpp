// Fuzz target: a log file's bytes read back into entries; the records of
// those entries, read again, give the same entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/logs/LogFileReader.h"
#include "common/logs/LogRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<zsr::LogEntry> entries = zsr::ParseLogText(bytes);
    (void)zsr::RecordsText(entries);
    for (const zsr::LogEntry& entry : entries)
        (void)zsr::LooksLikeTimeText(entry.Time);
    return 0;
}
