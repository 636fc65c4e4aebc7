// Fuzz target: the file list document read from arbitrary answer bytes, then
// walked and trimmed as the download tick does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/filelist/FileListDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    bool served = false;
    // The list itself once; an external subset it names gets the same bytes
    // once more, then nothing.
    zsr::FileListDocument document([&](const std::string&) {
        if (served)
            return std::string();
        served = true;
        return body;
    });
    try {
        document.LoadFileList("http://127.0.0.1/dl/download.php?getFileList=1");
    } catch (const std::exception&) {
        return 0;
    }
    const auto entries = document.FileEntries();
    for (const zsr::FileEntry& entry : entries) {
        (void)zsr::FileListDocument::EntryName(entry);
        (void)zsr::FileListDocument::EntrySize(entry);
    }
    if (!entries.empty())
        document.RemoveEntry(entries.front());
    return 0;
}
