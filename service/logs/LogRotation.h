// A log bounded in size: before a record that would take the file past its
// bound, the file is renamed away to "<name>.1", the older ones each move one
// number up, and the oldest past the number kept goes; the record then starts
// a new file. The same rename-away as logrotate's, so the writer, which opens
// the log by name for every record, needs nothing else.
#pragma once

#include <cstdint>
#include <string>

namespace zsr {

struct LogBounds {
    uint64_t maxBytes = 0;  // 0: the log grows without bound
    int keep = 5;           // old files kept beside the log; 0 keeps none
};

// The bounds of `[Logs] MaxSizeMB` and `Keep` (MiB; 0 or less: no bound;
// Keep below 0 counts as 0).
LogBounds LogBoundsOf(int32_t maxSizeMB, int32_t keep);

// Whether the log of `sizeNow` bytes is renamed away before `recordBytes` more:
// when they would take it past the bound. An empty log takes any record.
bool RotationDue(uint64_t sizeNow, uint64_t recordBytes, const LogBounds& bounds);

// Renames the log at `path` away (see above). Only renames that cannot lose
// a file are made: numbers move up only as far as the first free one, so
// an attempt that stopped half way and is made again moves nothing twice.
// False when a rename or removal failed (another program holds a file); the
// log then stays where it is, and the next record tries again.
bool RotateLog(const std::string& path, int keep);

}  // namespace zsr
