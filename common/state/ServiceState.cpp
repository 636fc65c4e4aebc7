// The published state's text: "running=1", "upload=1,2", "download=0,2",
// "process=<id>,<start>".
#include "common/state/ServiceState.h"

#include <charconv>
#include <vector>

namespace zsr {
namespace {

// Version 1 had no process line: a companion asked the service's lock whether
// the process lived, and the lock is now the service account's alone. The
// number changed with the format, so a companion of version 1 still running
// after an upgrade reads a version 2 file as no state at all, that is "not
// running": it shows no icons until it is started again, never stale ones.
constexpr std::string_view kHeader = "ZSRServiceState 2";

std::string DirectionText(const DirectionState& direction)
{
    return std::string(direction.SwitchedOn ? "1" : "0") + "," + std::to_string(direction.Indication);
}

std::string ProcessText(const platform::ProcessIdentity& process)
{
    return std::to_string(process.Id) + "," + std::to_string(process.Start);
}

bool ParseFlag(std::string_view text, bool& flag)
{
    if (text != "0" && text != "1")
        return false;
    flag = text == "1";
    return true;
}

bool ParseDirection(std::string_view text, DirectionState& direction)
{
    if (text.size() != 3 || text[1] != ',' || text[2] < '0' || text[2] > '2')
        return false;
    direction.Indication = text[2] - '0';
    return ParseFlag(text.substr(0, 1), direction.SwitchedOn);
}

// Decimal digits only, the whole text.
bool ParseNumber(std::string_view text, uint64_t& number)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseProcess(std::string_view text, platform::ProcessIdentity& process)
{
    const size_t comma = text.find(',');
    return comma != std::string_view::npos && ParseNumber(text.substr(0, comma), process.Id)
        && ParseNumber(text.substr(comma + 1), process.Start);
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

}  // namespace

std::string FormatServiceState(const PublishedServiceState& published)
{
    const ServiceState& state = published.State;
    return std::string(kHeader) + "\n" + "running=" + (state.Running ? "1" : "0") + "\n"
        + "upload=" + DirectionText(state.Upload) + "\n" + "download=" + DirectionText(state.Download) + "\n"
        + "process=" + ProcessText(published.Publisher) + "\n";
}

std::optional<PublishedServiceState> ParseServiceState(std::string_view text)
{
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.size() != 5 || lines[0] != kHeader)
        return std::nullopt;
    PublishedServiceState published;
    ServiceState& state = published.State;
    const auto value = [](std::string_view line, std::string_view name) -> std::optional<std::string_view> {
        if (line.substr(0, name.size()) != name || line.substr(name.size(), 1) != "=")
            return std::nullopt;
        return line.substr(name.size() + 1);
    };
    const auto running = value(lines[1], "running");
    const auto upload = value(lines[2], "upload");
    const auto download = value(lines[3], "download");
    const auto process = value(lines[4], "process");
    if (!running || !upload || !download || !process || !ParseFlag(*running, state.Running)
        || !ParseDirection(*upload, state.Upload) || !ParseDirection(*download, state.Download)
        || !ParseProcess(*process, published.Publisher))
        return std::nullopt;
    return published;
}

}  // namespace zsr
