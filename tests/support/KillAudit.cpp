/*
 * Checks that files and logs survive a program being killed again and again, by comparing the
 * folders, the logs and the server's journal with what earlier calls saw. The audit carries state
 * between calls: archived contents, downloads already proven complete and the last records of each
 * log, so a check covers what changed since the one before. Findings are added up in m_found and
 * also reported as non-fatal test failures, so one call can report several. CheckPostedOnce
 * instead recounts from the whole upload log, and Summary prints the totals.
 */
#include "tests/support/KillAudit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/DemoJournal.h"
#include "tests/support/TempDir.h"

namespace zsr::test {
namespace {

bool IsPrefix(const std::vector<LogRecord>& before, const std::vector<LogRecord>& after)
{
    // The size test comes first because std::equal reads as many records from `after` as `before`
    // holds.
    return before.size() <= after.size() && std::equal(before.begin(), before.end(), after.begin());
}

size_t Count(const std::vector<LogRecord>& records, const std::string& title)
{
    return static_cast<size_t>(std::count_if(
        records.begin(), records.end(), [&](const LogRecord& record) { return record.Title == title; }));
}

bool Exists(const std::string& path)
{
    // With an error code, a missing path gives false instead of throwing; a folder gives false
    // too.
    std::error_code missing;
    return std::filesystem::is_regular_file(path, missing);
}

// The text after the last "/" or "\": the posted name is the client's path.
std::string BaseName(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool SameFileBytes(const std::string& pathA, const std::string& pathB)
{
    std::ifstream a(pathA, std::ios::binary);
    std::ifstream b(pathB, std::ios::binary);
    // A file that cannot be opened counts as different, even when both are missing.
    if (!a || !b)
        return false;
    std::vector<char> bufferA(1 << 16);
    std::vector<char> bufferB(1 << 16);
    for (;;) {
        a.read(bufferA.data(), static_cast<std::streamsize>(bufferA.size()));
        b.read(bufferB.data(), static_cast<std::streamsize>(bufferB.size()));
        // Comparing the counts first catches different lengths: files of 65546 and 65536 bytes
        // match in the first round, then read 10 against 0. Both reading 0 means both ended
        // together.
        if (a.gcount() != b.gcount()
            || !std::equal(bufferA.begin(), bufferA.begin() + a.gcount(), bufferB.begin()))
            return false;
        if (a.gcount() == 0)
            return true;
    }
}

std::vector<std::string> PostedFileNames(const std::string& dataFolder)
{
    // Names stay in journal order with repeats kept, since CheckPostedOnce counts them.
    std::vector<std::string> names;
    for (const JournalRecord& post : JournalOf(dataFolder, "POST")) {
        if (const auto filename = post.Field("filename"))
            names.push_back(BaseName(*filename));
    }
    return names;
}

KillAudit::KillAudit(KillAuditPlaces places) : m_places(std::move(places)) {}

void KillAudit::CheckUploadsKept()
{
    // An archived file never changes: each is read once.
    for (const std::string& name : RegularFileNames(m_places.archive)) {
        if (m_archivedNames.insert(name).second)
            m_archived.insert(ReadFileBytes(m_places.archive + name));
    }
    // Archived copies are found by content, not by name, so the uploads need contents that differ
    // from each other.
    for (const auto& [name, content] : m_uploads) {
        const std::string path = m_places.upload + name;
        const bool waiting = Exists(path) && ReadFileBytes(path) == content;
        const size_t copies = m_archived.count(content);
        if (!waiting && copies == 0) {
            ++m_found.lostUploads;
            ADD_FAILURE() << name << " is neither in the upload folder nor archived";
        }
        // A file still in the upload folder counts as one more copy: archived once and also still
        // there makes 2, which is reported.
        if (copies + (Exists(path) ? 1 : 0) > 1) {
            ++m_found.duplicateArchiveEntries;
            ADD_FAILURE() << name << " is archived " << copies << " times";
        }
    }
}

void KillAudit::CheckNoPartialDownloads()
{
    for (const std::string& name : RegularFileNames(m_places.download)) {
        // Names that were not published are ignored. A file that fails the comparison is not
        // marked complete, so the next call compares it again.
        if (!m_published.count(name) || m_complete.count(name))
            continue;
        if (SameFileBytes(m_places.download + name, m_places.serverCopy(name))) {
            m_complete.insert(name);  // a fetched file is never touched again
        } else {
            ++m_found.partialDownloads;
            ADD_FAILURE() << name << " holds a partial or wrong file";
        }
    }
}

void KillAudit::CheckLogsKeptTheirRecords()
{
    for (const char* log : {"Upload.log", "Download.log", "Error.log"}) {
        const std::vector<LogRecord> records = ReadLogRecords(m_places.logs + log);
        if (!IsPrefix(m_logs[log], records)) {
            // Counts the earlier records from the first one that differs: with 5 known records of
            // which the first 3 still match, 2 are added. The four-iterator mismatch also stops
            // safely when the new log is shorter.
            m_found.truncatedLogRecords += m_logs[log].size()
                - static_cast<size_t>(std::mismatch(m_logs[log].begin(), m_logs[log].end(), records.begin(), records.end())
                                          .first
                    - m_logs[log].begin());
            ADD_FAILURE() << log << " lost records of an earlier run";
        }
        // The new records become the baseline even after a loss, so the same loss is not counted
        // again by the next call.
        m_logs[log] = records;
    }
    // Each kill can cost at most the one record being written: a file
    // archived or fetched just before the kill may lack its "Succes".
    const size_t archived = RegularFileNames(m_places.archive).size();
    // With 10 archived files and m_kills at 2, at least 8 "Succes" records are needed.
    EXPECT_LE(archived, Count(m_logs["Upload.log"], "Succes") + m_kills) << "archived files without Succes";
}

void KillAudit::CheckPostedOnce(const std::vector<std::string>& posts)
{
    std::map<std::string, size_t> postCount;
    for (const std::string& name : posts)
        ++postCount[name];
    std::map<std::string, size_t> attempts;
    std::set<std::string> succeeded;
    std::set<std::string> postedAfterSucces;
    // Log order matters here: an "Incearca" counts as a repeat only when a "Succes" for the same
    // file stands before it.
    for (const LogRecord& record : ReadLogRecords(m_places.logs + "Upload.log")) {
        if (record.Title == "Incearca") {
            ++attempts[record.Description];
            if (succeeded.count(record.Description))
                postedAfterSucces.insert(record.Description);
        } else if (record.Title == "Succes") {
            succeeded.insert(record.Description);
        }
    }
    // These two are reset because the whole log is evaluated anew; adding to them would count old
    // posts again.
    m_found.postedTwice = 0;
    m_found.postedAgainWithoutSucces.clear();
    for (const auto& [name, count] : postCount) {
        if (!m_uploads.count(name))
            continue;
        // Two posts with two "Incearca" and no "Succes" between them are allowed and only listed;
        // two posts with one "Incearca" are a failure.
        if (postedAfterSucces.count(name) || count > attempts[name]) {
            ++m_found.postedTwice;
            ADD_FAILURE() << name << " was posted " << count << " times after " << attempts[name]
                          << " attempts, " << (postedAfterSucces.count(name) ? "again after its Succes" : "");
        } else if (count > 1) {
            m_found.postedAgainWithoutSucces.push_back(name);
        }
    }
}

std::string KillAudit::Summary(int trials) const
{
    std::string text = "kill trials: " + std::to_string(trials) + ", lost uploads: " + std::to_string(m_found.lostUploads)
        + ", files posted twice: " + std::to_string(m_found.postedTwice)
        + ", duplicate archive entries: " + std::to_string(m_found.duplicateArchiveEntries)
        + ", partial or wrong downloads: " + std::to_string(m_found.partialDownloads)
        + ", truncated log records: " + std::to_string(m_found.truncatedLogRecords)
        + "\nposted again without a Succes before the kill (allowed):";
    for (const std::string& name : m_found.postedAgainWithoutSucces)
        text += " " + name;
    return text + (m_found.postedAgainWithoutSucces.empty() ? " none" : "");
}

}  // namespace zsr::test
