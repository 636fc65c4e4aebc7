// What the log meets on this system's files, as a table that posix/ and
// win32/ each fill in: the system's texts in the messages, how a file is told
// apart from one put in its place, what can keep the log from writing,
// reading or renaming its file, and the regional settings that shape the time
// text.
// LogFileSystemTest.cpp runs every row of the system it is built for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/LocalDateTime.h"

namespace zsr::test {

// Puts back what a row changed, when destroyed.
class Undo {
public:
    virtual ~Undo() = default;
};

// Another program, or the file's rights, in the way of the log's file.
struct ObstacleCase {
    std::string name;
    // Puts the obstacle in the way of the file at `path`, for the Undo's life.
    std::function<std::unique_ptr<Undo>(const std::string& path)> put;
    // What the log's write (or read) fails with meanwhile; "" when it goes through.
    std::function<std::string(const std::string& path)> message;
    // Rights that bind only an ordinary user (root writes through them).
    bool asOrdinaryUser = false;
};

struct TimeTextRow {
    LocalDateTime time;
    std::string text;
};

// Regional settings and the time texts a record gets under them.
struct TimeTextCase {
    std::string name;
    // Takes the settings on; nullptr when this machine does not have them.
    std::function<std::unique_ptr<Undo>()> enter;
    std::vector<TimeTextRow> rows;
};

struct LogFileSystem {
    std::string missingFolderText;  // the system's text for a log in a folder that is not there
    // The file's identity on its disk: another file put in its place has another.
    std::function<uint64_t(const std::string& path)> fileIdentity;
    std::vector<ObstacleCase> writeObstacles;
    std::vector<ObstacleCase> readObstacles;  // met when the log is given the file's name
    // What keeps a full log from being renamed away while its writes go through
    // (`message` unused).
    std::vector<ObstacleCase> renameObstacles;
    std::vector<TimeTextCase> timeTexts;
};

LogFileSystem ThisSystemsTable();

// Where an obstacle's rights bind only an ordinary user: true when the test
// goes on in this process; false when it ran again as one elsewhere, and that
// run's verdict is taken (or the test was skipped).
bool GoesOnAsAnOrdinaryUser();

inline std::string CannotCreate(const std::string& path, const std::string& systemText)
{
    return "Cannot create file \"" + path + "\". " + systemText;
}

inline std::string CannotOpen(const std::string& path, const std::string& systemText)
{
    return "Cannot open file \"" + path + "\". " + systemText;
}

}  // namespace zsr::test
