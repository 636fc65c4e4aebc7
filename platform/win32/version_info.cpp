// Win32: the fixed file information (root block "\") of the file's version resource.
#include "platform/version_info.h"

#include <windows.h>

#include <vector>

namespace zsr::platform {

std::optional<FileVersion> ReadFileVersion(const std::string& path)
{
    DWORD handle = 0;
    // Zero stands for every failure here, a missing file as well as one without version
    // information.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return std::nullopt;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // `info` is set to point into `data`, not to a copy, so the buffer must outlive the return
    // below.
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info
        || length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    // Each DWORD packs two 16-bit parts, high first: 0x00010002 gives 1 and 2.
    return FileVersion {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
        HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

}  // namespace zsr::platform
