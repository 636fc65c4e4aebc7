// FetchToFile over a PartialFile: the fetch client streams the body into it.
#include "service/download/FetchToFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "common/http/HttpClient.h"
#include "platform/folder_search.h"
#include "platform/partial_file.h"
#include "service/health/HealthRecorder.h"

namespace zsr {

const char kFetchTemporaryPrefix[] = ".zsr-partial-";

namespace {

// The client's stream is the partial file; each piece is written only when
// the disk keeps its reserve afterwards.
class PartialFileStream final : public http::OutputStream {
public:
    PartialFileStream(platform::PartialFile& file, const DiskSpace& disk, std::string folder)
        : m_file(file), m_disk(disk), m_folder(std::move(folder))
    {
    }
    void Write(const char* data, size_t size) override
    {
        if (const auto reserve = ReserveInTheWay(m_disk, m_folder, size))
            throw DiskReserveReached(DiskReserveText("the fetch stopped", *reserve, m_folder));
        m_file.Write(data, size);
    }
    uint64_t Position() const override { return m_file.Position(); }
    void TruncateTo(uint64_t position) override { m_file.TruncateTo(position); }

private:
    platform::PartialFile& m_file;
    const DiskSpace& m_disk;
    std::string m_folder;
};

// An unpredictable name of fixed length, whatever the final name, so nobody
// can plant a file or link under it beforehand.
std::string RandomTemporaryName()
{
    static std::random_device source;
    const uint64_t value = (static_cast<uint64_t>(source()) << 32) ^ source();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
    return kFetchTemporaryPrefix + std::string(hex);
}

// A new partial file under a fresh name; a name someone took is passed by.
std::unique_ptr<platform::PartialFile> CreatePartialFile(const platform::HeldFolder& folder, const std::string& name)
{
    constexpr int kAttempts = 16;
    for (int attempt = 1;; ++attempt) {
        try {
            return std::make_unique<platform::PartialFile>(folder, RandomTemporaryName(), name);
        } catch (const platform::PartialFile::NameTaken&) {
            if (attempt == kAttempts)
                throw;
        }
    }
}

// A file body is read in large pieces: fewer calls per byte, and each piece
// goes to the file as one write.
http::ClientSettings FetchClientSettings()
{
    http::ClientSettings settings = http::ClientSettings::Fetch();
    settings.RecvBufferSize = 256 * 1024;
    return settings;
}

}  // namespace

bool FetchToFile(const std::string& url, const platform::HeldFolder& folder, const std::string& name,
    const DiskSpace& disk, const http::ProxyParams& proxy, const WholeBodyCheck& check, FetchOutcome* outcome)
{
    FetchOutcome ignored;
    FetchOutcome& told = outcome ? *outcome : ignored;
    told = {0, {FailureStep::Fetch}};
    std::unique_ptr<platform::PartialFile> file = CreatePartialFile(folder, name);
    try {
        http::HttpClient fetchClient(FetchClientSettings());
        fetchClient.Proxy() = proxy;
        PartialFileStream stream(*file, disk, folder.Path());
        fetchClient.HttpGetStream(url, stream);
        file->Flush();
    } catch (const DiskReserveReached&) {
        // Not swallowed as a failed request is. The partial file goes first:
        // its space is the disk's again before anything is logged.
        file.reset();
        throw;
    } catch (const std::exception& error) {
        told.failure = FailureOf(FailureStep::Fetch, error);
        return false;  // the partial file is removed with `file`
    } catch (...) {
        return false;
    }
    told.bytes = file->Position();
    // What the check throws removes the partial file with `file`, as it unwinds.
    if (check)
        check(told.bytes);
    // A file that appeared under the name meanwhile is someone else's: ours goes.
    return file->Commit();
}

bool IsFetchTemporaryName(const std::string& name)
{
    return name.rfind(kFetchTemporaryPrefix, 0) == 0;
}

bool WaitsForFetch(const platform::HeldFolder& folder, const std::string& name)
{
    const auto type = folder.TypeOf(name);
    return type != platform::HeldFolder::EntryType::File && type != platform::HeldFolder::EntryType::Link;
}

void CleanFetchLeftovers(const platform::HeldFolder& folder)
{
    std::vector<std::string> leftovers;
    {
        platform::FolderSearch search(folder, std::string(kFetchTemporaryPrefix) + "*", true);
        std::string name;
        while (search.Next(name))
            leftovers.push_back(name);
    }
    // Removing an entry never follows it: a link is removed, not its target.
    for (const std::string& name : leftovers)
        folder.Remove(name);
}

}  // namespace zsr
