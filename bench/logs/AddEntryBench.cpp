// The cost of one AddEntry with AutoSave on a real file, around entry 100 and
// around entry 100,000: it must not grow with the length of the log. Prints
// the ratio of the two (goal: at most 2), the cost of the whole rewrite that
// appending avoids, and the memory of a log of 1,000,000 entries against that
// of an empty one (goal: flat, under 16 MiB more).
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/safe_file.h"
#include "service/logs/LogFile.h"
#include "common/logs/LogRecord.h"

namespace {

using zsr::LogEntry;
using zsr::LogFile;
using zsr::ManualClock;

constexpr int kAddedPerRun = 100;

std::filesystem::path BenchFolder()
{
    static const std::filesystem::path folder = [] {
        std::random_device random;
        auto path = std::filesystem::temp_directory_path() / ("zsr-bench-logs-" + std::to_string(random()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Entries as the cycles make them: attempts, successes, now and then a
// multi-line server answer.
LogEntry SampleEntry(int i)
{
    const std::string name = "report-" + std::to_string(i) + ".txt";
    switch (i % 4) {
    case 0: return {"3/14/2011 10:22:05 AM", "Incearca", name};
    case 1: return {"3/14/2011 10:22:05 AM", "PHP Output", "<html>\r\n<body>OK " + name + "</body>\r\n</html>"};
    default: return {"3/14/2011 10:22:06 AM", "Succes", name};
    }
}

// Written a record at a time, so the bench itself holds no large log in memory.
std::string PrepareLog(int entries)
{
    const std::string path = (BenchFolder() / ("Upload-" + std::to_string(entries) + ".log")).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string record;
    for (int i = 0; i < entries; ++i) {
        record.clear();
        zsr::AppendRecord(record, SampleEntry(i));
        out << record;
    }
    return path;
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

void BM_AddEntry(benchmark::State& state)
{
    const int existing = static_cast<int>(state.range(0));
    const std::string path = PrepareLog(existing);
    ManualClock clock({2011, 3, 14, 10, 22, 5, 0});
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    int i = existing;
    for (auto _ : state) {
        clock.AdvanceMilliseconds(1000);
        log.AddEntry("Succes", "report-" + std::to_string(i++) + ".txt");
    }
    state.counters["entries"] = static_cast<double>(i);
}

// What every AddEntry would cost if it rewrote the whole file.
void BM_WholeRewrite(benchmark::State& state)
{
    const int existing = static_cast<int>(state.range(0));
    const std::string path = PrepareLog(existing);
    std::vector<LogEntry> list;
    for (int i = 0; i < existing; ++i)
        list.push_back(SampleEntry(i));
    for (auto _ : state) {
        list.push_back(SampleEntry(static_cast<int>(list.size())));
        zsr::platform::ReplaceWholeFile(path, zsr::RecordsText(list));
    }
}

BENCHMARK(BM_AddEntry)->Arg(100)->Arg(100'000)->Iterations(kAddedPerRun)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_WholeRewrite)->Arg(100'000)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// Keeps the median time per iteration of every benchmark.
class MedianKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of the benchmark whose name begins with `prefix`.
    double Median(const std::string& prefix) const
    {
        for (const auto& [name, time] : medians) {
            if (name.rfind(prefix, 0) == 0)
                return time;
        }
        return 0;
    }
    std::map<std::string, double> medians;  // nanoseconds
};

}  // namespace

// Resident memory once a service has bound a log of `entries` records and
// added `added` more, over what the process held before.
long LogMemoryKilobytes(int entries, int added)
{
    const std::string path = PrepareLog(entries);
    const long before = ResidentKilobytes();
    ManualClock clock({2011, 3, 14, 10, 22, 5, 0});
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    for (int i = 0; i < added; ++i)
        log.AddEntry("Succes", "report-" + std::to_string(i) + ".txt");
    const long grown = ResidentKilobytes() - before;
    std::filesystem::remove(path);
    return grown;
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    benchmark::Initialize(&argc, argv);

    // Memory first, before the benchmarks' own allocations blur it.
    constexpr int kAdded = 10'000;
    const long emptyLog = LogMemoryKilobytes(0, kAdded);
    const long millionLog = LogMemoryKilobytes(1'000'000, kAdded);
    std::printf("memory after binding a log and adding %d entries: empty log +%.1f MiB, "
                "log of 1000000 entries +%.1f MiB; difference %.1f MiB (goal: under 16 MiB)\n",
        kAdded, emptyLog / 1024.0, millionLog / 1024.0, (millionLog - emptyLog) / 1024.0);

    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double near100 = reporter.Median("BM_AddEntry/100/");
    const double near100k = reporter.Median("BM_AddEntry/100000/");
    const double rewrite = reporter.Median("BM_WholeRewrite/100000/");
    if (near100 > 0 && near100k > 0) {
        std::printf("\nAddEntry with AutoSave, median per entry: %.1f us around entry 100, %.1f us around entry 100000\n",
            near100 / 1000, near100k / 1000);
        std::printf("ratio (entry 100000 / entry 100): %.2f (goal <= 2)\n", near100k / near100);
        if (rewrite > 0)
            std::printf("a whole rewrite of a 100000-entry log instead: %.1f us (%.0fx an append)\n", rewrite / 1000, rewrite / near100k);
    }

    std::filesystem::remove_all(BenchFolder());
    return 0;
}
