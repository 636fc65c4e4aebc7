// The held file list: loads the download script's XML list through the
// system HTTP client and the XML reader, and answers the download cycle.
#include "service/filelist/FileListDocument.h"

#include "base/Error.h"
#include "base/Text.h"
#include "platform/system_http.h"
#include "service/filelist/xml/XmlReader.h"

namespace zsr {

struct FileListDocument::Document {
    std::shared_ptr<xml::Document> tree;
};

FileListDocument::FileListDocument()
    : m_fetcher([this](const std::string& address) {
          return platform::FetchListDocument(address, {}, platform::ListRedirects::Any, m_proxy, &m_answerStatus);
      }),
      m_externalFetcher([this](const std::string& address) {
          return platform::FetchListDocument(address, {}, platform::ListRedirects::SameOrigin, m_proxy);
      })
{
}

FileListDocument::FileListDocument(Fetcher fetcher) : m_fetcher(fetcher), m_externalFetcher(std::move(fetcher)) {}

FileListDocument::~FileListDocument() = default;

void FileListDocument::LoadFileList(const std::string& address)
{
    m_document.reset();
    m_answerStatus = 0;
    // Only http and https are fetched: a local file or an ftp address is
    // never read, and fails as the list that neither would yield.
    const size_t schemeLength = platform::ListSchemeLength(address);
    if (schemeLength == 0)
        throw Error(platform::ListNotFoundMessage(address));
    std::string body = m_fetcher(address);
    if (body.empty())
        throw Error(platform::ListNotFoundMessage(address.substr(schemeLength)));
    xml::ReadOptions options {address, m_externalFetcher};
    auto document = std::make_unique<Document>();
    document->tree = xml::ReadDocument(std::move(body), options);
    m_document = std::move(document);
}

bool FileListDocument::HasFileList() const { return m_document != nullptr; }

FileEntry FileEntryList::operator[](size_t index) const
{
    // Shares ownership of the whole tree, so the entry outlives a reload.
    return index < m_elements.size() ? FileEntry(m_tree, m_elements[index]) : FileEntry();
}

FileEntryList FileListDocument::FileEntries() const
{
    FileEntryList entries;
    if (!m_document)
        return entries;
    entries.m_tree = m_document->tree;
    const xml::Element* root = m_document->tree->Root();
    size_t count = 0;
    for (const xml::Element* child = root->FirstChild(); child; child = child->NextSibling())
        count += child->Name() == "file" ? 1 : 0;
    entries.m_elements.reserve(count);
    for (const xml::Element* child = root->FirstChild(); child; child = child->NextSibling()) {
        if (child->Name() == "file")
            entries.m_elements.push_back(const_cast<xml::Element*>(child));
    }
    return entries;
}

std::string FileListDocument::EntryName(const FileEntry& entry) { return entry ? std::string(entry->Text()) : std::string(); }

std::string FileListDocument::EntrySize(const FileEntry& entry)
{
    return entry ? std::string(entry->Attribute("size").value_or(std::string_view())) : std::string();
}

void FileListDocument::RemoveEntry(const FileEntry& entry)
{
    if (!m_document || !entry || !m_document->tree->DetachFromRoot(*entry))
        throw Error("Node not found: the entry is not a child of the root element (DOM error 8)");
}

}  // namespace zsr
