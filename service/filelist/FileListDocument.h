// The held file list (XMLDom): the XML document that the download script
// publishes, loaded from its address, read for its "file" entries between
// download ticks, and trimmed as files arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_http.h"

namespace zsr {

namespace xml {
class Document;
class Element;
}

// One "file" child of the root element. Holds the element alive, so an entry
// stays readable after it was removed from the document.
using FileEntry = std::shared_ptr<xml::Element>;

// A snapshot of the root's "file" children: it holds the tree alive and one
// pointer an entry (a million-entry list's snapshot stays small), and makes
// each FileEntry when it is read.
class FileEntryList {
public:
    class Iterator {
    public:
        Iterator(const FileEntryList& list, size_t index) : m_list(&list), m_index(index) {}
        FileEntry operator*() const { return (*m_list)[m_index]; }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        const FileEntryList* m_list;
        size_t m_index;
    };

    size_t size() const { return m_elements.size(); }
    bool empty() const { return m_elements.empty(); }
    // The entry at `index`; no entry (null) outside the list.
    FileEntry operator[](size_t index) const;
    FileEntry front() const { return (*this)[0]; }
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, m_elements.size()); }

private:
    friend class FileListDocument;
    std::shared_ptr<xml::Document> m_tree;
    std::vector<xml::Element*> m_elements;
};

class FileListDocument {
public:
    // Fetches the answer at an address: its whole body, or throws zsr::Error
    // with the exact load message.
    using Fetcher = std::function<std::string(const std::string& address)>;

    // Through platform/system_http: the list with the redirects the system's
    // client follows, what it names with redirects kept to its origin; both
    // through the proxy SetProxy gives, else as the system's settings say.
    FileListDocument();
    // One stand-in for the list and what it names.
    explicit FileListDocument(Fetcher fetcher);
    ~FileListDocument();
    // Its own fetchers read its proxy: it stays where it was made.
    FileListDocument(const FileListDocument&) = delete;
    FileListDocument& operator=(const FileListDocument&) = delete;

    // Empties the document, fetches and parses; on failure throws zsr::Error
    // with its message and leaves the document empty.
    void LoadFileList(const std::string& address);
    // The proxy the loads of platform/system_http take from now on in place
    // of the system's settings; nothing for the system's settings again.
    void SetProxy(std::optional<platform::ListProxy> proxy) { m_proxy = std::move(proxy); }
    // The status code of the list's answer at the last load; 0 when none came,
    // or when a stand-in fetched it.
    int32_t AnswerStatus() const { return m_answerStatus; }
    bool HasFileList() const;
    // A snapshot of the root's "file" children in document order.
    FileEntryList FileEntries() const;
    // The element's text (UTF-8).
    static std::string EntryName(const FileEntry& entry);
    // The "size" attribute's value (UTF-8), or empty.
    static std::string EntrySize(const FileEntry& entry);
    // Detaches the entry from the root; throws zsr::Error when it is not a child of it.
    void RemoveEntry(const FileEntry& entry);

private:
    struct Document;
    Fetcher m_fetcher;
    Fetcher m_externalFetcher;
    std::optional<platform::ListProxy> m_proxy;
    std::unique_ptr<Document> m_document;
    int32_t m_answerStatus = 0;
};

}  // namespace zsr
