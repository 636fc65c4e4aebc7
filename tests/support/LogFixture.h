// A log as the service keeps one, on a fresh temporary folder: the file
// `name` there, stamped by a clock the test sets. Header only: the test
// programs link the logs themselves.
#pragma once

#include <string>

#include "common/time/Clock.h"
#include "service/logs/LogFile.h"
#include "service/space/DiskReserve.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

class LogFixture {
public:
    // The log is not yet told its file.
    explicit LogFixture(const std::string& name = "Upload.log", const DiskSpace& disk = SystemDiskSpace())
        : path(dir.File(name)), log(clock, disk)
    {
    }

    // Names the file and writes each entry at once, as the service's start does.
    LogFile& Open()
    {
        log.SetFileName(path);
        log.SetAutoSave(true);
        return log;
    }

    TempDir dir;
    const std::string path;
    ManualClock clock;
    LogFile log;
};

}  // namespace zsr::test
