// The document element and its content: [39] element to [44] EmptyElemTag,
// character data, CDATA sections and references, building the compact tree
// with each element's text by the file list's rules.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "service/filelist/xml/Dtd.h"
#include "service/filelist/xml/Scanner.h"
#include "service/filelist/xml/XmlDocument.h"

namespace zsr::xml {

class ContentReader {
public:
    ContentReader(Scanner& scanner, Document& document, Dtd& dtd, EntityBudget& budget);

    // [39] element, for the document element; the cursor stands on its '<'.
    void ParseRootElement();

private:
    struct OpenElement {
        uint32_t index;
        uint32_t lastChild;
        size_t textMark;     // size of the text arena when the element began
        bool preserve;       // xml:space="preserve" in force
    };

    void ParseContent(size_t floor);
    void ParseStartTag();
    void ParseAttributes(uint32_t elementName, uint32_t firstAttribute, bool& preserve);
    void ParseEndTag(size_t floor);
    void FinishElement();
    void ParseCharData();
    void ParseCDSect();
    void ParseReference(size_t floor);

    void BeginRun();
    void FlushRun();
    const std::vector<AttributeDecl>* DeclaredAttributes(uint32_t elementName);

    Scanner& m_s;
    Document& m_document;
    Dtd& m_dtd;
    EntityBudget& m_budget;
    std::string& m_text;
    std::string& m_values;
    std::vector<OpenElement> m_open;
    bool m_inRun = false;
    bool m_runHasBlank = false;
    size_t m_runStart = 0;
    uint32_t m_xmlSpaceName;
    std::unordered_map<uint32_t, const std::vector<AttributeDecl>*> m_declaredByName;
};

}  // namespace zsr::xml
