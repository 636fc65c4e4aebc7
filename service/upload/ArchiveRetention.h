// Archived files that do not stay for ever, when the site asks for it: a file
// of UsedFiles whose name begins with a date (the archive names do, see
// DatedArchiveName) more than KeepArchivedDays days before today is removed.
// The archive is looked at most once an hour, never through a link, and
// only names that begin with a real date are ever removed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/LocalDateTime.h"
#include "platform/held_folder.h"
#include "platform/held_sub_folder.h"

namespace zsr {

class TZSRService;
struct UploadMemory;

// The date `name` begins with: eight digits "yyyymmdd" that make a real date
// of the Gregorian calendar (year 1 on); none otherwise.
std::optional<std::chrono::year_month_day> ArchiveDate(std::string_view name);

// Whether the archived file `name` has been kept long enough on `today`: its
// date lies more than `days` days before it. Never for a name without a date,
// a date to come, or `days` 0 or less.
bool PastKeeping(std::string_view name, const LocalDateTime& today, int days);

// Removes the plain files of `archive` that are past keeping; how many went.
size_t RemoveOldArchives(const platform::HeldSubFolder& archive, const LocalDateTime& today, int days);

// How often the archive is looked at.
inline constexpr int64_t kArchiveLookIntervalMs = 60 * 60 * 1000;

// Whether a look is due at `now` after one at `lastLook`: none yet, an hour
// or more since, or a clock set back before it.
bool ArchiveLookDue(const std::optional<LocalDateTime>& lastLook, const LocalDateTime& now);

// The event text of a look that removed `removed` files.
std::string ArchiveRetentionText(size_t removed, int days, const std::string& archiveFolder);

// The upload tick's part, through the tick's held upload folder: with
// KeepArchivedDays set and a look due, removes what is past keeping from an
// existing UsedFiles (never made here) and reports a look that removed any
// as event 1013. Writes no log record; a look that fails waits for the next.
void LookAtArchive(TZSRService& service, UploadMemory& memory, const platform::HeldFolder& folder);

}  // namespace zsr
