// Archive names: the date prefix, the "(n)" that makes a name unique, and the
// shortening that makes it fit.
#include "service/upload/UniqueArchiveName.h"

#include <cstdio>

#include "base/Error.h"
#include "platform/file_system.h"
#include "platform/name_limit.h"

namespace zsr {

namespace {

void DropLastCharacter(std::string& text)
{
    text.erase(platform::LastCharacterStart(text));
}

// stem + suffix + extension, with the stem and then the extension shortened
// until the name and its path fit.
std::string Fitted(const std::string& folder, std::string stem, const std::string& suffix, std::string extension)
{
    for (;;) {
        const std::string candidate = stem + suffix + extension;
        if (platform::NameFits(candidate) && platform::PathFits(folder + candidate))
            return candidate;
        if (stem.size() > kArchiveDateLength)
            DropLastCharacter(stem);
        else if (!extension.empty())
            DropLastCharacter(extension);
        else
            throw Error("The archive name does not fit in " + folder);
    }
}

}  // namespace

std::string UniqueArchiveName(
    const std::string& folder, const std::string& name, const std::function<bool(const std::string&)>& taken)
{
    // The extension runs from the last "." on; every candidate is built from
    // the unchanged name, so they go name, name(2), name(3), ...
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string candidate = Fitted(folder, stem, "", extension);
    for (unsigned long long n = 2; taken(candidate); ++n)
        candidate = Fitted(folder, stem, "(" + std::to_string(n) + ")", extension);
    return candidate;
}

std::string UniqueArchiveName(const std::string& folder, const std::string& name)
{
    return UniqueArchiveName(folder, name, [&](const std::string& candidate) { return platform::EntryExists(folder + candidate); });
}

std::string DatedArchiveName(const LocalDateTime& date, const std::string& name)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04d%02d%02d", date.year % 10000, date.month % 100, date.day % 100);
    return prefix + name;
}

}  // namespace zsr
