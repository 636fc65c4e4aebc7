// The published state's text: "running=1", "upload=1,2", "download=0,2".
#include "service/state/ServiceState.h"

#include <vector>

namespace zsr {
namespace {

constexpr std::string_view kHeader = "ZSRServiceState 1";

std::string DirectionText(const DirectionState& direction)
{
    return std::string(direction.SwitchedOn ? "1" : "0") + "," + std::to_string(direction.Indication);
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
    // The length test comes first, so the indexing stays in bounds. "1,2" passes; "1,3" and "1,12"
    // do not.
    if (text.size() != 3 || text[1] != ',' || text[2] < '0' || text[2] > '2')
        return false;
    // Set before the flag is checked, so a refused text can leave the direction half filled;
    // ParseServiceState then drops the whole state.
    direction.Indication = text[2] - '0';
    return ParseFlag(text.substr(0, 1), direction.SwitchedOn);
}

// The views point into the text given, which must outlive them. A closing newline adds no empty
// line: "a\nb\n" gives two lines, "a\n\nb" three.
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

std::string FormatServiceState(const ServiceState& state)
{
    return std::string(kHeader) + "\n" + "running=" + (state.Running ? "1" : "0") + "\n"
        + "upload=" + DirectionText(state.Upload) + "\n" + "download=" + DirectionText(state.Download) + "\n";
}

std::optional<ServiceState> ParseServiceState(std::string_view text)
{
    const std::vector<std::string_view> lines = Lines(text);
    // Exactly the header and the three lines FormatServiceState writes, in its order; an extra
    // line or a "\r" before the newline makes the text no state.
    if (lines.size() != 4 || lines[0] != kHeader)
        return std::nullopt;
    ServiceState state;
    const auto value = [](std::string_view line, std::string_view name) -> std::optional<std::string_view> {
        // Once the name has matched, the line is at least that long, so the second substr cannot
        // throw; a bare "running" gives an empty piece there and is refused.
        if (line.substr(0, name.size()) != name || line.substr(name.size(), 1) != "=")
            return std::nullopt;
        return line.substr(name.size() + 1);
    };
    const auto running = value(lines[1], "running");
    const auto upload = value(lines[2], "upload");
    const auto download = value(lines[3], "download");
    if (!running || !upload || !download || !ParseFlag(*running, state.Running)
        || !ParseDirection(*upload, state.Upload) || !ParseDirection(*download, state.Download))
        return std::nullopt;
    return state;
}

}  // namespace zsr
