// The date of an archive name, the age rule, and the hourly look.
#include "service/upload/ArchiveRetention.h"

#include <vector>

#include "platform/event_log.h"
#include "service/host/ZSRService.h"
#include "service/upload/UniqueArchiveName.h"
#include "service/upload/UploadMemory.h"

namespace zsr {

namespace {

// Checks nothing itself: it relies on ArchiveDate having seen only digits, and on pieces of at
// most four of them, so the value cannot overflow. "0215" goes 0, 2, 21, 215.
int Digits(std::string_view text)
{
    int value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

std::string Plural(size_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::optional<std::chrono::year_month_day> ArchiveDate(std::string_view name)
{
    if (name.size() < kArchiveDateLength)
        return std::nullopt;
    for (size_t i = 0; i < kArchiveDateLength; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
    }
    // The three fields are taken as written, so "20230229" becomes 29 February 2023 here and is
    // turned down by the ok() test below.
    const std::chrono::year_month_day date {std::chrono::year(Digits(name.substr(0, 4))),
        std::chrono::month(static_cast<unsigned>(Digits(name.substr(4, 2)))),
        std::chrono::day(static_cast<unsigned>(Digits(name.substr(6, 2))))};
    // The calendar type counts year 0 as valid, so "00000101" passes ok() and needs the separate
    // year test.
    if (!date.ok() || date.year() < std::chrono::year(1))
        return std::nullopt;
    return date;
}

bool PastKeeping(std::string_view name, const LocalDateTime& today, int days)
{
    if (days <= 0)
        return false;
    const std::optional<std::chrono::year_month_day> date = ArchiveDate(name);
    if (!date)
        return false;
    // Whole calendar days are compared, so the time of day plays no part. With `days` 30, a file
    // dated 1 March stays on 31 March (age 30) and goes on 1 April (age 31). A date to come gives
    // a negative age and is kept.
    const auto age = CalendarDay(today.year, today.month, today.day) - std::chrono::sys_days(*date);
    return age.count() > days;
}

size_t RemoveOldArchives(const platform::HeldSubFolder& archive, const LocalDateTime& today, int days)
{
    // Collected first: the listing is not disturbed by its own removals.
    std::vector<std::string> old;
    archive.ForEachFile([&](const std::string& name) {
        if (PastKeeping(name, today, days))
            old.push_back(name);
    });
    size_t removed = 0;
    // A file that RemoveFile does not report as removed is left out of the count.
    for (const std::string& name : old)
        removed += archive.RemoveFile(name) ? 1 : 0;
    return removed;
}

bool ArchiveLookDue(const std::optional<LocalDateTime>& lastLook, const LocalDateTime& now)
{
    if (!lastLook)
        return true;
    // After a look at 10:00 the next is due at 11:00. A clock set back to 9:30 gives minus 30
    // minutes and counts as due; otherwise looks would stop until the clock had caught up.
    const int64_t since = ToMilliseconds(now) - ToMilliseconds(*lastLook);
    return since < 0 || since >= kArchiveLookIntervalMs;
}

std::string ArchiveRetentionText(size_t removed, int days, const std::string& archiveFolder)
{
    // The cast needs `days` not to be negative; LookAtArchive has already returned for 0 or less.
    return "Removed " + Plural(removed, "archived file", "archived files") + " older than "
        + Plural(static_cast<size_t>(days), "day", "days") + " from \"" + archiveFolder + "\"";
}

void LookAtArchive(TZSRService& service, UploadMemory& memory, const platform::HeldFolder& folder)
{
    if (service.KeepArchivedDays <= 0)
        return;
    const LocalDateTime now = service.ClockSource().Now();
    if (!ArchiveLookDue(memory.archiveLooked, now))
        return;
    // Noted before the folder is examined, so a missing or failing archive also waits the full
    // interval instead of being tried at every tick.
    memory.archiveLooked = now;
    // Only an archive that is there: the tick that archives the first file makes it.
    if (folder.TypeOf(kArchiveSubFolder) != platform::HeldFolder::EntryType::Folder)
        return;
    size_t removed = 0;
    try {
        const platform::HeldSubFolder archive(folder, kArchiveSubFolder);
        removed = RemoveOldArchives(archive, now, service.KeepArchivedDays);
    } catch (const std::exception&) {
        // A link or a locked folder in its place: the archiving of the next post says so.
        return;
    }
    if (removed > 0)
        service.ReportEvent({platform::EventNumber::ArchiveRetention,
            ArchiveRetentionText(removed, service.KeepArchivedDays, service.ArchiveFolder), "upload"});
}

}  // namespace zsr
