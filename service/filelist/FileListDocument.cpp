// Placeholder until the XML reader lands.
#include "service/filelist/FileListDocument.h"

#include "common/error/Error.h"

namespace zsr {

struct FileListDocument::Document {};

FileListDocument::FileListDocument() = default;
FileListDocument::FileListDocument(Fetcher fetcher) : m_fetcher(std::move(fetcher)) {}
FileListDocument::~FileListDocument() = default;
void FileListDocument::LoadFileList(const std::string&) { throw Error("not implemented"); }
bool FileListDocument::HasFileList() const { return false; }
std::vector<FileEntry> FileListDocument::FileEntries() const { return {}; }
std::string FileListDocument::EntryName(const FileEntry&) { return {}; }
std::string FileListDocument::EntrySize(const FileEntry&) { return {}; }
void FileListDocument::RemoveEntry(const FileEntry&) { throw Error("not implemented"); }

}  // namespace zsr
