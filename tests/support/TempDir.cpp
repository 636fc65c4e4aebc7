// A fresh folder per test.
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/paths.h"

namespace zsr::test {

// Gives a test a folder of its own under the system's temp directory, removes it when the object
// dies, and adds helpers that read, write and list whole files. The constructor loops until it has
// created a folder itself, and Folder() hands the path out ready for a file name to be appended.
TempDir::TempDir()
{
    static std::atomic<unsigned> counter {0};
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        std::ostringstream name;
        name << "zsr-test-" << random() << "-" << counter++;
        m_path = base / name.str();
        // A name that already exists returns false and leads to another round with a new name;
        // other failures, such as a missing base directory, throw and end the loop.
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

TempDir::~TempDir()
{
    // With an error_code a failed removal is reported here instead of thrown out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::Folder() const
{
    std::string folder = m_path.string();
    if (folder.empty() || folder.back() != platform::kPathSeparator)
        folder += platform::kPathSeparator;
    return folder;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> RegularFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code missing;
    // A folder that cannot be opened sets `missing` and yields the end iterator, so the list stays
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting makes the result comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zsr::test
