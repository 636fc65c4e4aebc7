// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zsr::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The folder as 8-bit text with a trailing separator, as the service joins paths.
    std::string Folder() const;
    std::string File(const std::string& name) const { return Folder() + name; }

private:
    std::filesystem::path m_path;
};

// Whole-file helpers for fixtures.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The regular files of `folder`, sorted; none when it is missing.
std::vector<std::string> RegularFileNames(const std::string& folder);

}  // namespace zsr::test
