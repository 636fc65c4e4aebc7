// Shared by the cycle benchmark drivers: times one tick and prints what run.sh
// reads ("seconds=... peak_kib=..."), with the tick's log entries on stderr.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

#include "service/logs/LogFile.h"
#include "common/logs/LogFileReader.h"

// Runs `tick`, reports it, and returns the exit status: 0 when `log` got a
// "Succes" entry, else 1.
inline int RunAndReportTick(const std::function<void()>& tick, const zsr::LogFile& log)
{
    const auto start = std::chrono::steady_clock::now();
    tick();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    bool succeeded = false;
    for (const auto& entry : zsr::ReadLogFile(log.FileName())) {
        std::fprintf(stderr, "log: %s > %s\n", entry.Title.c_str(), entry.Description.c_str());
        succeeded = succeeded || entry.Title == "Succes";
    }
    std::printf("seconds=%.3f peak_kib=%ld\n", seconds, usage.ru_maxrss);
    return succeeded ? 0 : 1;
}
