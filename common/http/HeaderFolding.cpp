// Each piece is made as long as possible up to 1,024 characters; a value with
// no break point early enough is broken at the first one it has, and one with
// none at all goes out long.
#include "common/http/HeaderFolding.h"

namespace zsr::http {
namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

struct Break {
    size_t lineEnd;    // the piece is line[0, lineEnd)
    size_t restBegin;  // the continuation starts here (blanks after it skipped)
};

// The break that keeps the piece within the fold length, or the first break
// after it, or none (lineEnd 0).
Break ChooseBreak(std::string_view line, size_t valueBegin)
{
    Break best {0, 0};
    bool quoted = false;
    for (size_t i = valueBegin; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        if (quoted)
            continue;
        Break candidate {0, 0};
        if (IsBlankOrTab(c) && i > valueBegin && !IsBlankOrTab(line[i - 1]))
            candidate = {i, i + 1};
        else if (c == ',')
            candidate = {i + 1, i + 1};
        if (candidate.lineEnd == 0)
            continue;
        if (candidate.lineEnd > kFoldLength) {
            if (best.lineEnd == 0)
                best = candidate;
            break;
        }
        best = candidate;
    }
    return best;
}

}  // namespace

std::string FoldHeaderLine(std::string_view line, size_t nameLength)
{
    std::string result;
    std::string current(line);
    size_t valueBegin = nameLength + 2;  // after "Name: "
    while (current.size() > kFoldLength) {
        const Break chosen = ChooseBreak(current, valueBegin);
        if (chosen.lineEnd == 0)
            break;
        size_t restBegin = chosen.restBegin;
        while (restBegin < current.size() && IsBlankOrTab(current[restBegin]))
            ++restBegin;
        if (restBegin >= current.size()) {
            current.erase(chosen.lineEnd);
            break;
        }
        result += current.substr(0, chosen.lineEnd);
        result += "\r\n";
        current = " " + current.substr(restBegin);
        valueBegin = 1;
    }
    return result + current;
}

}  // namespace zsr::http
