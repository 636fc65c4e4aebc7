// Reads a file list of a million entries (about 50 MB) with our XML reader and
// with `xmllint --noout` side by side (three rounds, each in a child process of its own),
// and prints the time ratio and our peak memory against the document's size.
// Then the whole download tick over that list: the list loaded over HTTP,
// then a tick that passes over every entry (the names are ones the cycle does
// not fetch) and loads the list again; its time against the reader's alone,
// and its peak memory against the list's size, under the environment's locale
// and under a Latin-1 one (where every name is converted).
//
//   zsr_bench_xml                   generate the list, measure, print the ratios
//   zsr_bench_xml read FILE         (child) read FILE into a file list
//   zsr_bench_xml tick FOLDER PORT  (child) two download ticks against the list server
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/socket.h"
#include "tests/support/TcpListener.h"
#include "service/filelist/FileListDocument.h"
#include "service/host/ZSRService.h"

namespace {

constexpr int kEntries = 1'000'000;
constexpr int kRuns = 3;

using SteadyClock = std::chrono::steady_clock;

double SecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Names under a folder: not plain, so the download cycle passes over them.
std::string GenerateList()
{
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>\n";
    list.reserve(60'000'000);
    char line[128];
    for (int i = 0; i < kEntries; ++i) {
        const int length = std::snprintf(line, sizeof line, "  <file size=\"%lld\">days/day-%07d_list.txt</file>\n",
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
    const auto start = SteadyClock::now();
    zsr::FileListDocument document([&body](const std::string&) { return std::move(body); });
    document.LoadFileList("http://127.0.0.1/list.php?getFileList=1");
    const auto entries = document.FileEntries();
    std::printf("seconds=%.3f\n", SecondsSince(start));
    return entries.size() == static_cast<size_t>(kEntries) ? 0 : 1;
}

// The service module set up in FOLDER against the list server: the first tick
// loads the list, the second (timed) passes over it and loads it again.
int RunTicks(const std::string& folder, const std::string& port)
{
    std::ofstream(folder + "Options.ini", std::ios::binary)
        << "[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" << folder << "down/\r\nPhp=http://127.0.0.1:" << port << "/list.xml\r\n";
    std::filesystem::create_directories(folder + "down");
    zsr::platform::EventLoop loop;
    zsr::TZSRService service(loop, folder);
    service.ServiceStart();
    service.TimerDownloadTimer();
    if (!service.XMLDom.HasFileList())
        return 1;
    const auto start = SteadyClock::now();
    service.TimerDownloadTimer();
    std::printf("seconds=%.3f\n", SecondsSince(start));
    return service.XMLDom.HasFileList() && service.XMLDom.FileEntries().size() == static_cast<size_t>(kEntries) ? 0 : 1;
}

// Answers every connection with the list file, read in pieces (the server
// holds no copy of the list), until killed.
[[noreturn]] void ServeList(zsr::test::TcpListener& listener, const std::string& path)
{
    std::vector<char> piece(1 << 16);
    for (;;) {
        auto client = listener.Accept(1000);
        if (!client)
            continue;
        char request[4096];
        client->Receive(request, sizeof request, 5000);
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n";
        try {
            client->SendAll(head.data(), head.size(), 5000);
            std::ifstream in(path, std::ios::binary);
            while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
                client->SendAll(piece.data(), static_cast<size_t>(in.gcount()), 5000);
        } catch (const zsr::platform::SocketFailure&) {
        }
    }
}

struct Run {
    double seconds;  // as the child timed itself, else its wall time
    long peakKb;
    int status;
};

// Runs a program in a child process: its time and peak resident memory.
Run Measure(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
{
    int output[2];
    if (pipe(output) != 0)
        return {0, 0, 126};
    const auto start = SteadyClock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (const std::string& setting : environment)
            putenv(const_cast<char*>(setting.c_str()));
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(got));
    close(output[0]);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    double seconds = SecondsSince(start);
    const size_t at = printed.find("seconds=");
    if (at != std::string::npos)
        seconds = std::stod(printed.substr(at + 8));
    return {seconds, usage.ru_maxrss, status};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "read")
        return ReadList(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "tick")
        return RunTicks(argv[2], argv[3]);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zsr-bench-xml-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "list.xml").string();
    {
        const std::string list = GenerateList();
        std::ofstream(path, std::ios::binary) << list;
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / (1024 * 1024);

    auto listener = zsr::test::TcpListener::OpenLoopback();
    const pid_t server = fork();
    if (server == 0)
        ServeList(*listener, path);
    const std::string port = std::to_string(listener->Port());

    // Side by side: each round runs every contender once, so a machine that
    // is busier in one round slows all of them alike; the ratios are the
    // medians of the rounds' ratios.
    std::vector<double> readerToXmllint, tickToReader, latin1ToReader, readerSeconds, xmllintSeconds;
    long readerPeakKb = 0, tickPeakKb = 0;
    int failed = 0;
    for (int round = 0; round < kRuns && failed == 0; ++round) {
        const Run ours = Measure({"/proc/self/exe", "read", path});
        const Run xmllint = Measure({"xmllint", "--noout", path});
        const Run tick = Measure({"/proc/self/exe", "tick", folder.string() + "/", port});
        const Run latin1Tick = Measure({"/proc/self/exe", "tick", folder.string() + "/", port}, {"LC_ALL=de_DE.ISO-8859-1"});
        if (ours.status != 0 || xmllint.status != 0 || tick.status != 0 || latin1Tick.status != 0) {
            std::fprintf(stderr, "a run failed (reader %d, xmllint %d, tick %d, Latin-1 tick %d)\n", ours.status,
                xmllint.status, tick.status, latin1Tick.status);
            failed = 1;
            break;
        }
        readerSeconds.push_back(ours.seconds);
        xmllintSeconds.push_back(xmllint.seconds);
        readerToXmllint.push_back(ours.seconds / xmllint.seconds);
        tickToReader.push_back(tick.seconds / ours.seconds);
        latin1ToReader.push_back(latin1Tick.seconds / ours.seconds);
        readerPeakKb = std::max(readerPeakKb, ours.peakKb);
        tickPeakKb = std::max({tickPeakKb, tick.peakKb, latin1Tick.peakKb});
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    std::filesystem::remove_all(folder);
    if (failed)
        return 1;
    std::printf("List of %d entries, %.1f MiB (median of %d side-by-side rounds)\n", kEntries, megabytes, kRuns);
    std::printf("  our reader:      %.3f s, peak %.1f MiB\n", Median(readerSeconds), readerPeakKb / 1024.0);
    std::printf("  xmllint --noout: %.3f s (whole process)\n", Median(xmllintSeconds));
    std::printf("Time ratio reader/xmllint: %.2f (at most 0.20 is the goal)\n", Median(readerToXmllint));
    std::printf("Download tick over the list (pass over every entry, then load again over HTTP):\n");
    std::printf("Tick ratio tick/reader: %.2f, Latin-1 %.2f (at most 1.10 is the goal)\n", Median(tickToReader),
        Median(latin1ToReader));
    std::printf("Peak memory / list size: reader %.2f, tick %.2f (highest of the rounds; at most 2 is the goal)\n",
        (readerPeakKb / 1024.0) / megabytes, (tickPeakKb / 1024.0) / megabytes);
    return 0;
}
