// Reading the compact tree, and detaching a child of the root.
#include "service/filelist/xml/XmlDocument.h"

namespace zsr::xml {

// Answers questions about the element tree by following indices into the arenas of the owning
// Document, so an Element is usable only while its Document lives. Names are interned to ids, and
// text is a span of one shared string. Detaching sets a flag that the child and sibling walks and
// Parent respect.
std::string_view Element::Name() const { return m_document->NameOf(m_name); }

std::string_view Element::Text() const
{
    return std::string_view(m_document->m_text).substr(m_textBegin, m_textEnd - m_textBegin);
}

std::optional<std::string_view> Element::Attribute(std::string_view name) const
{
    for (uint32_t i = m_firstAttribute; i < m_firstAttribute + m_attributeCount; ++i) {
        if (m_document->NameOf(m_document->m_attributes[i].name) == name)
            return m_document->ValueOf(i);
    }
    return std::nullopt;
}

const Element* Element::SkipDetached(uint32_t index) const
{
    while (index != kNoIndex) {
        const Element& candidate = m_document->At(index);
        if (!candidate.m_detached)
            return &candidate;
        // A detached element keeps its sibling link, so the walk can go on through it.
        index = candidate.m_nextSibling;
    }
    return nullptr;
}

const Element* Element::FirstChild() const { return SkipDetached(m_firstChild); }

const Element* Element::NextSibling() const { return SkipDetached(m_nextSibling); }

const Element* Element::Parent() const
{
    return (m_detached || m_parent == kNoIndex) ? nullptr : &m_document->At(m_parent);
}

bool Document::DetachFromRoot(const Element& element)
{
    // Index 0 is the root, so only its direct children pass.
    if (element.m_document != this || element.m_detached || element.m_parent != 0)
        return false;
    // The element stays in place (a snapshot may still read it); the sibling
    // walk passes over it from now on.
    const_cast<Element&>(element).m_detached = true;
    return true;
}

uint32_t Document::InternName(std::string_view name)
{
    // Runs of the same name skip the hash lookup.
    if (m_lastNameId != kNoIndex && m_names[m_lastNameId] == name)
        return m_lastNameId;
    const auto found = m_nameIds.find(name);
    if (found != m_nameIds.end())
        return m_lastNameId = found->second;
    const auto id = static_cast<uint32_t>(m_names.size());
    m_names.emplace_back(name);
    // The key is a view of the stored string; a deque does not move its elements when it grows at
    // the end, so the view stays valid.
    m_nameIds.emplace(m_names.back(), id);
    return m_lastNameId = id;
}

}  // namespace zsr::xml
