// Reads a file list of a million entries (about 50 MB) with our XML reader and
// with `xmllint --noout` in the same run, each in a child process of its own,
// and prints the time ratio and our peak memory against the document's size.
//
//   zsr_bench_xml            generate the list, measure both, print the ratio
//   zsr_bench_xml read FILE  (child) read FILE into a file list and count entries
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "service/filelist/FileListDocument.h"

namespace {

constexpr int kEntries = 1'000'000;
constexpr int kRuns = 3;

std::string GenerateList()
{
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>\n";
    list.reserve(52'000'000);
    char line[128];
    for (int i = 0; i < kEntries; ++i) {
        const int length = std::snprintf(line, sizeof line, "  <file size=\"%lld\">day-%07d_list.txt</file>\n",
            (static_cast<long long>(i) * 7919) % 10'000'000, i);
        list.append(line, static_cast<size_t>(length));
    }
    list += "</files>\n";
    return list;
}

int ReadList(const std::string& path)
{
    // The whole answer in one buffer of its exact size, as the fetch hands it over.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string body(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    zsr::FileListDocument document([&body](const std::string&) { return std::move(body); });
    document.LoadFileList("http://127.0.0.1/list.php?getFileList=1");
    const auto entries = document.FileEntries();
    std::printf("%zu entries, last '%s'\n", entries.size(), zsr::FileListDocument::EntryName(entries.back()).c_str());
    return entries.size() == static_cast<size_t>(kEntries) ? 0 : 1;
}

struct Run {
    double seconds;
    long peakKb;
    int status;
};

// Runs a program in a child process: its wall time and peak resident memory.
Run Measure(const std::vector<std::string>& arguments)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), usage.ru_maxrss, status};
}

Run Best(const std::vector<std::string>& arguments)
{
    Run best {1e9, 0, 0};
    for (int i = 0; i < kRuns; ++i) {
        const Run run = Measure(arguments);
        if (run.status != 0)
            return run;
        if (run.seconds < best.seconds)
            best = run;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "read")
        return ReadList(argv[2]);

    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("zsr-bench-list-" + std::to_string(getpid()) + ".xml");
    const std::string list = GenerateList();
    std::ofstream(path, std::ios::binary) << list;
    const double megabytes = static_cast<double>(list.size()) / (1024 * 1024);

    const Run ours = Best({"/proc/self/exe", "read", path.string()});
    const Run xmllint = Best({"xmllint", "--noout", path.string()});
    std::filesystem::remove(path);
    if (ours.status != 0 || xmllint.status != 0) {
        std::fprintf(stderr, "a reader failed (ours %d, xmllint %d)\n", ours.status, xmllint.status);
        return 1;
    }
    std::printf("List of %d entries, %.1f MB (best of %d runs each)\n", kEntries, megabytes, kRuns);
    std::printf("  our reader:      %.3f s, peak %.1f MB\n", ours.seconds, ours.peakKb / 1024.0);
    std::printf("  xmllint --noout: %.3f s, peak %.1f MB\n", xmllint.seconds, xmllint.peakKb / 1024.0);
    std::printf("Time ratio ours/xmllint: %.2f (at most 1 is the goal)\n", ours.seconds / xmllint.seconds);
    std::printf("Peak memory / document size: %.2f (at most 3 is the goal)\n", (ours.peakKb / 1024.0) / megabytes);
    return 0;
}
