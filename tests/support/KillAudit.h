// What killing the service at random moments may never cost, counted over a
// run of kill trials on either system: uploads lost, files posted again after
// their "Succes", archive entries made twice, partial or wrong files under a
// listed name, log records of an earlier run lost or changed. The kill tests
// (Linux: SIGKILL of the program; Windows: of its host process under Wine)
// tell it what they dropped and published and call the checks after every
// kill and at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/LogRecords.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

struct KillFindings {
    size_t lostUploads = 0;
    size_t postedTwice = 0;
    size_t duplicateArchiveEntries = 0;
    size_t partialDownloads = 0;
    size_t truncatedLogRecords = 0;
    // Posted again because a kill came between the post and its "Succes":
    // allowed, and listed.
    std::vector<std::string> postedAgainWithoutSucces;

    size_t Total() const
    {
        return lostUploads + postedTwice + duplicateArchiveEntries + partialDownloads + truncatedLogRecords;
    }
};

// The folders of one service, each ending in a path separator, and where the
// server keeps a published file now.
struct KillAuditPlaces {
    std::string upload;
    std::string archive;
    std::string download;
    std::string logs;
    std::function<std::string(const std::string& name)> serverCopy;
};

class KillAudit {
public:
    explicit KillAudit(KillAuditPlaces places);

    void Dropped(const std::string& name, const std::string& content) { m_uploads[name] = content; }
    void Published(const std::string& name) { m_published.insert(name); }
    void Killed() { ++m_kills; }

    // Every dropped file waits in the upload folder or is archived, once.
    void CheckUploadsKept();
    // No listed name in the download folder holds other bytes than the server's.
    void CheckNoPartialDownloads();
    // Every log still holds the records it held at the last check (the record
    // being written at a kill may be cut; it is finished by the next write).
    void CheckLogsKeptTheirRecords();
    // `posts` names the file of every post the server received, in order. A
    // file is posted twice when its log shows a new attempt after its
    // "Succes", or when it went out more often than the log shows attempts.
    void CheckPostedOnce(const std::vector<std::string>& posts);

    const KillFindings& Found() const { return m_found; }
    const std::map<std::string, std::string>& Uploads() const { return m_uploads; }
    const std::set<std::string>& PublishedNames() const { return m_published; }
    // One line: the trials and every count.
    std::string Summary(int trials) const;

private:
    KillAuditPlaces m_places;
    std::map<std::string, std::string> m_uploads;
    std::set<std::string> m_published;
    std::map<std::string, std::vector<LogRecord>> m_logs;
    size_t m_kills = 0;
    KillFindings m_found;
    std::set<std::string> m_archivedNames;
    std::multiset<std::string> m_archived;  // contents of the archived files
    std::set<std::string> m_complete;       // downloads found whole
};

// Whether two files hold the same bytes (false when either is missing).
bool SameFileBytes(const std::string& pathA, const std::string& pathB);
// The file names of the upload posts in the demo script's journal, in order.
std::vector<std::string> PostedFileNames(const std::string& dataFolder);

}  // namespace zsr::test
