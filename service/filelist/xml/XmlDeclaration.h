// The XML declaration [23] at the start of a document and the text declaration
// [77] at the start of an external subset or external parameter entity.
#pragma once

#include <string>

#include "service/filelist/xml/Scanner.h"

namespace zsr::xml {

struct XmlDeclaration {
    bool present = false;
    std::string encoding;
    bool standalone = false;
};

enum class DeclarationKind { Document, External };

// Reads the declaration when the cursor stands on one ("<?xml" and white space).
XmlDeclaration ParseXmlDeclaration(Scanner& scanner, DeclarationKind kind);

// The declaration names ISO-8859-1, in any letter case.
bool NamesLatin1(const XmlDeclaration& declaration);

}  // namespace zsr::xml
