// A parsed XML document as the file list needs it: elements in document order
// with their names, attributes and text, stored compactly in a few arenas.
// Element text follows the file list's rule: the non-empty runs of character
// data and CDATA sections of the element and its descendants, joined by one
// blank. Because runs are kept in document order with one blank between each
// two, the text of any element is one span of the text arena.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "service/filelist/xml/ChunkedVector.h"

namespace zsr::xml {

class Document;
class ContentReader;

constexpr uint32_t kNoIndex = 0xFFFFFFFF;

class Element {
public:
    std::string_view Name() const;
    std::string_view Text() const;
    // The value of the attribute, or nothing when the element has none of that name.
    std::optional<std::string_view> Attribute(std::string_view name) const;
    // Element children in document order; detached children are passed over.
    const Element* FirstChild() const;
    const Element* NextSibling() const;
    // Null for the root and for a detached element.
    const Element* Parent() const;

private:
    friend class Document;
    friend class ContentReader;

    const Element* SkipDetached(uint32_t index) const;

    const Document* m_document;
    uint32_t m_name;
    uint32_t m_textBegin;
    uint32_t m_textEnd;
    uint32_t m_firstAttribute;
    uint32_t m_parent;
    uint32_t m_firstChild;
    uint32_t m_nextSibling;
    uint16_t m_attributeCount;  // 40 bytes an element: a million-entry list stays small
    bool m_detached;
};

class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The document element; null only while a document is being read.
    Element* Root() { return m_elements.Size() ? &m_elements[0] : nullptr; }
    const Element* Root() const { return m_elements.Size() ? &m_elements[0] : nullptr; }
    // Detaches a child element of the root; false when `element` is not one.
    bool DetachFromRoot(const Element& element);

    size_t ElementCount() const { return m_elements.Size(); }
    // Reserved address space that stays unused costs no memory.
    void ReserveText(size_t size)
    {
        m_text.reserve(size);
        m_values.reserve(size);
    }

private:
    friend class Element;
    friend class ContentReader;
    friend class DtdReader;

    // The values lie in the value arena one after another in record order,
    // so a value begins where the record before it ends.
    struct AttributeRecord {
        uint32_t name;
        uint32_t valueEnd;
    };
    std::string_view ValueOf(uint32_t record) const
    {
        const uint32_t begin = record == 0 ? 0 : m_attributes[record - 1].valueEnd;
        return std::string_view(m_values).substr(begin, m_attributes[record].valueEnd - begin);
    }

    uint32_t InternName(std::string_view name);
    std::string_view NameOf(uint32_t id) const { return m_names[id]; }
    const Element& At(uint32_t index) const { return m_elements[index]; }

    ChunkedVector<Element> m_elements;
    ChunkedVector<AttributeRecord> m_attributes;
    std::string m_text;    // runs, joined by one blank
    std::string m_values;  // attribute values
    std::deque<std::string> m_names;
    std::unordered_map<std::string_view, uint32_t> m_nameIds;
    uint32_t m_lastNameId = kNoIndex;
};

}  // namespace zsr::xml
