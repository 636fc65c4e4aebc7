// Win32: GetDiskFreeSpaceExA of the path's folder.
#include "platform/free_space.h"

#include <windows.h>

namespace zsr::platform {

std::optional<FreeSpace> FreeSpaceOf(const std::string& path)
{
    // A folder with its trailing separator, as the call wants it for UNC names too.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    std::string folder = path;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const size_t separator = path.find_last_of("\\/");
        if (separator == std::string::npos)
            return std::nullopt;
        folder = path.substr(0, separator + 1);
    } else if (folder.back() != '\\' && folder.back() != '/') {
        folder += '\\';
    }
    ULARGE_INTEGER available {};
    ULARGE_INTEGER total {};
    if (!GetDiskFreeSpaceExA(folder.c_str(), &available, &total, nullptr))
        return std::nullopt;
    return FreeSpace {available.QuadPart, total.QuadPart};
}

}  // namespace zsr::platform
