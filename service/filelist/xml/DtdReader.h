// The document type declaration [28]: its internal subset, and the external
// subset it names, fetched over http relative to the list's address. Entity
// and attribute-list declarations are kept; every other declaration is
// checked for well-formedness and passed over.
#pragma once

#include <string>

#include "service/filelist/xml/Dtd.h"
#include "service/filelist/xml/Scanner.h"

namespace zsr::xml {

class DtdReader {
public:
    DtdReader(Scanner& scanner, Dtd& dtd, EntityBudget& budget, const ExternalFetcher& fetch, std::string documentAddress);

    // [28] doctypedecl; the cursor stands on "<!DOCTYPE".
    void ParseDoctypeDecl();

private:
    enum class End { Bracket, SectionEnd, Source };
    struct ExternalId {
        std::string systemId;
        bool present = false;
    };

    void ParseDeclarations(End end);
    void ParseMarkupDecl();
    void ParseElementDecl();
    void ParseContentGroup();
    void ParseContentParticle();
    void ParseAttlistDecl();
    void ParseAttType(bool& cdata);
    void ParseEntityDecl();
    std::string ParseEntityValue();
    void AppendEntityValueText(std::string& out, char quote);
    void ParseNotationDecl();
    void ParseConditionalSect();
    void ParseIgnoreSectContents();
    ExternalId ParseExternalId(bool publicIdAlone);
    std::string ParseSystemLiteral();
    void ParsePubidLiteral();
    void ParsePEReferenceBetweenDeclarations();

    bool SkipDeclSpace();
    void ExpectDeclSpace(const char* context);
    bool InExternal() const { return m_s.Top().external; }
    std::string CurrentBase() const;
    EntityDecl* LookUpParameterEntity(std::string_view name, const char* at);
    void EnterParameterEntity(EntityDecl& entity, bool declSep);
    const std::string& LoadExternalText(const std::string& address);

    Scanner& m_s;
    Dtd& m_dtd;
    EntityBudget& m_budget;
    const ExternalFetcher& m_fetch;
    std::string m_documentAddress;
    size_t m_declFloor = 0;
    std::vector<std::shared_ptr<std::string>> m_loaded;
};

}  // namespace zsr::xml
