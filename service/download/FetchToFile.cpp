// FetchToFile over a PartialFile: the fetch client streams the body into it.
#include "service/download/FetchToFile.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/http/HttpClient.h"
#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "platform/partial_file.h"
#include "platform/paths.h"

namespace zsr {

const char kFetchTemporaryPrefix[] = ".zsr-partial-";

namespace {

// The client's stream is the partial file.
class PartialFileStream final : public http::OutputStream {
public:
    explicit PartialFileStream(platform::PartialFile& file) : m_file(file) {}
    void Write(const char* data, size_t size) override { m_file.Write(data, size); }
    uint64_t Position() const override { return m_file.Position(); }
    void TruncateTo(uint64_t position) override { m_file.TruncateTo(position); }

private:
    platform::PartialFile& m_file;
};

size_t FolderEnd(const std::string& path)
{
    const size_t cut = path.find_last_of(std::string("/") + platform::kPathSeparator);
    return cut == std::string::npos ? 0 : cut + 1;
}

// A fixed-length name per final name (FNV-1a of it), so a long name cannot make
// the temporary too long, and a retry of the same file reuses its temporary.
std::string TemporaryPathFor(const std::string& path)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return path.substr(0, FolderEnd(path)) + kFetchTemporaryPrefix + hex;
}

}  // namespace

bool FetchToFile(const std::string& url, const std::string& path)
{
    platform::PartialFile file(TemporaryPathFor(path), path);
    try {
        http::HttpClient fetchClient(http::ClientSettings::Fetch());
        PartialFileStream stream(file);
        fetchClient.HttpGetStream(url, stream);
        file.Flush();
    } catch (...) {
        return false;  // the partial file is removed with `file`
    }
    file.Commit();
    return true;
}

bool IsFetchTemporaryName(const std::string& name)
{
    return name.rfind(kFetchTemporaryPrefix, 0) == 0;
}

void CleanFetchLeftovers(const std::string& folder)
{
    std::vector<std::string> leftovers;
    {
        platform::FolderSearch search(folder, std::string(kFetchTemporaryPrefix) + "*", true);
        std::string name;
        while (search.Next(name))
            leftovers.push_back(name);
    }
    for (const std::string& name : leftovers)
        platform::RemoveFile(folder + name);
}

}  // namespace zsr
