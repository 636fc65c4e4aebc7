// Archive names: the date prefix and the "(n)" that makes a name unique.
#include "service/upload/UniqueArchiveName.h"

#include <cstdio>

#include "platform/file_system.h"

namespace zsr {

std::string UniqueArchiveName(const std::string& folder, const std::string& name)
{
    // The extension runs from the last "." on; every candidate is built from
    // the unchanged name, so they go name, name(2), name(3), ...
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string candidate = name;
    for (unsigned long long n = 2; platform::EntryExists(folder + candidate); ++n)
        candidate = stem + "(" + std::to_string(n) + ")" + extension;
    return candidate;
}

std::string DatedArchiveName(const LocalDateTime& date, const std::string& name)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04d%02d%02d", date.year % 10000, date.month % 100, date.day % 100);
    return prefix + name;
}

}  // namespace zsr
