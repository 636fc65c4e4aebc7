// The list-origin table: what a file list may make the service fetch besides
// itself. Each row has the demo download script publish a list (over http,
// or behind the TLS peer over https) that names one external DTD, and says
// whether the list loads or the message it fails with. The https test
// programs of both systems run it, beside a witness server that no row may
// reach. Header only: the programs link the file list themselves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Error.h"
#include "platform/paths.h"
#include "service/filelist/FileListDocument.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

struct ListOriginPeers {
    int backend = 0;  // the demo scripts over http on 127.0.0.1
    int good = 0;     // the same scripts behind TLS
    int witness = 0;  // a server on 127.0.0.1 that must never be asked
};

struct ListOriginCase {
    std::string name;
    std::string list;      // the list's address
    std::string systemId;  // the DTD it names
    std::string redirect;  // where a ?getFile= of a missing name redirects to; empty: none
    std::string message;   // what the load fails with; empty: it loads
};

inline std::vector<ListOriginCase> ListOriginCases(const ListOriginPeers& peers)
{
    const std::string backend = std::to_string(peers.backend);
    const std::string good = std::to_string(peers.good);
    const std::string witness = std::to_string(peers.witness);
    const std::string httpList = "http://127.0.0.1:" + backend + "/download.php?getFileList=1";
    const std::string httpsList = "https://localhost:" + good + "/download.php?getFileList=1";
    auto refused = [](const std::string& address, const std::string& origin) {
        return "External resource '" + address + "' refused: it is not on the list's origin " + origin;
    };
    return {
        {"SameOrigin", httpList, "download.php?getFile=files.dtd", "", ""},
        {"OtherHost", httpList, "http://localhost:" + backend + "/download.php?getFile=files.dtd", "",
            refused("http://localhost:" + backend + "/download.php?getFile=files.dtd", "http://127.0.0.1:" + backend)},
        {"OtherPort", httpList, "http://127.0.0.1:" + witness + "/files.dtd", "",
            refused("http://127.0.0.1:" + witness + "/files.dtd", "http://127.0.0.1:" + backend)},
        // The DTD is the list's own; the parameter entity it declares would
        // read a loopback service and is refused.
        {"Loopback", "http://localhost:" + backend + "/download.php?getFileList=1", "download.php?getFile=leak.dtd", "",
            refused("http://127.0.0.1:" + witness + "/latest/meta-data/", "http://localhost:" + backend)},
        {"HttpsListNamingAnHttpDtd", httpsList, "http://localhost:" + backend + "/download.php?getFile=files.dtd", "",
            refused("http://localhost:" + backend + "/download.php?getFile=files.dtd", "https://localhost:" + good)},
        {"HttpsListWithAnHttpsDtdOfItsOrigin", httpsList, "download.php?getFile=files.dtd", "", ""},
        {"RedirectWithinTheOrigin", httpList, "download.php?getFile=moved.dtd", "/download.php?getFile=files.dtd", ""},
        {"RedirectLeavingTheOrigin", httpList, "download.php?getFile=moved.dtd", "http://127.0.0.1:" + witness + "/files.dtd",
            "Redirect from 'http://127.0.0.1:" + backend + "/download.php?getFile=moved.dtd' to 'http://127.0.0.1:" + witness
                + "/files.dtd' refused: it leaves the origin http://127.0.0.1:" + backend},
    };
}

// The rows' names, known before the peers run.
inline std::vector<std::string> ListOriginCaseNames()
{
    std::vector<std::string> names;
    for (const ListOriginCase& row : ListOriginCases({}))
        names.push_back(row.name);
    return names;
}

// The row of that name; the test fails when there is none.
inline ListOriginCase ListOriginCaseNamed(const std::string& name, const ListOriginPeers& peers)
{
    for (ListOriginCase& row : ListOriginCases(peers)) {
        if (row.name == name)
            return row;
    }
    throw Error("No list-origin row " + name);
}

struct ListOriginOutcome {
    std::string message;    // empty when the list loaded
    std::string firstName;  // of the loaded list
    std::string journal;    // what the demo scripts recorded meanwhile
};

// Sets the demo scripts up for the row (`dataFolder` is theirs, with its
// trailing separator) and loads its list through the system's HTTP client.
inline ListOriginOutcome LoadListOriginCase(const ListOriginCase& row, const ListOriginPeers& peers, const std::string& dataFolder)
{
    const std::string separator(1, platform::kPathSeparator);
    std::filesystem::create_directories(dataFolder + "outbox");
    std::filesystem::create_directories(dataFolder + "control");
    WriteFileBytes(dataFolder + "outbox" + separator + "files.dtd", "<!ENTITY prefix \"day-\">");
    WriteFileBytes(dataFolder + "outbox" + separator + "leak.dtd",
        "<!ENTITY % secret SYSTEM \"http://127.0.0.1:" + std::to_string(peers.witness) + "/latest/meta-data/\">%secret;");
    WriteFileBytes(dataFolder + "control" + separator + "list-body",
        "<?xml version=\"1.0\"?><!DOCTYPE files SYSTEM \"" + row.systemId + "\"><files><file>&prefix;a.txt</file></files>");
    const std::string location = dataFolder + "control" + separator + "getfile-location";
    std::filesystem::remove(location);
    if (!row.redirect.empty())
        WriteFileBytes(location, row.redirect);
    std::filesystem::remove(dataFolder + "journal.log");

    ListOriginOutcome outcome;
    FileListDocument document;
    try {
        document.LoadFileList(row.list);
        const FileEntryList entries = document.FileEntries();
        outcome.firstName = entries.empty() ? "" : FileListDocument::EntryName(entries[0]);
    } catch (const Error& error) {
        outcome.message = error.what();
    }
    std::filesystem::remove(location);
    if (std::filesystem::exists(dataFolder + "journal.log"))
        outcome.journal = ReadFileBytes(dataFolder + "journal.log");
    return outcome;
}

// The row's verdict: its message (or its list loaded, the DTD applied); the
// scripts served the DTD exactly when the row loads; the witness was never
// even connected to.
inline void ExpectListOriginOutcome(const ListOriginCase& row, const ListOriginOutcome& outcome, int witnessConnections)
{
    EXPECT_EQ(outcome.message, row.message);
    const bool served = outcome.journal.find("\"name\":\"files.dtd\"") != std::string::npos;
    EXPECT_EQ(served, row.message.empty()) << outcome.journal;
    if (row.message.empty()) {
        EXPECT_EQ(outcome.firstName, "day-a.txt");
    }
    EXPECT_EQ(witnessConnections, 0);
}

}  // namespace zsr::test
