// What the document type declaration contributes to reading the document:
// general and parameter entities, attribute defaults and types, and the facts
// that decide whether an undeclared entity is a fault.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zsr::xml {

constexpr size_t kSizeUnknown = static_cast<size_t>(-1);

struct EntityDecl {
    std::string name;
    std::string text;                 // replacement text of an internal entity
    bool external = false;            // declared with SYSTEM or PUBLIC
    bool unparsed = false;            // declared with NDATA
    bool declaredExternally = false;  // in the external subset or inside a parameter entity
    std::string systemId;             // of an external entity
    std::string base;                 // address its system identifier is relative to
    bool open = false;                // being expanded: a reference now is recursion
    bool loaded = false;              // an external parameter entity's text was fetched
    size_t expandedSize = kSizeUnknown; // characters of the text with every reference expanded
    bool measuring = false;
};

struct AttributeDecl {
    std::string name;
    bool cdata = true;        // any other type is trimmed and collapsed
    bool hasDefault = false;  // a default value or #FIXED
    std::string defaultValue; // normalised
};

struct Dtd {
    std::unordered_map<std::string, EntityDecl> general;
    std::unordered_map<std::string, EntityDecl> parameter;
    std::unordered_map<std::string, std::vector<AttributeDecl>> attributes;  // by element name

    bool present = false;            // the document has a document type declaration
    bool hasExternalSubset = false;
    bool hasPeReferences = false;
    bool standalone = false;
    // After a parameter entity that was not read, later entity and attribute
    // list declarations are not processed (they might have been overridden).
    bool ignoreLaterDeclarations = false;

    // Whether a reference to an undeclared general entity is a fault of
    // well-formedness, or only of validity (then it is passed over).
    bool UndeclaredEntityIsFault() const { return !present || standalone || (!hasExternalSubset && !hasPeReferences); }
};

// Bounds that keep a hostile document from eating memory or time.
struct EntityBudget {
    size_t maxDepth = 40;             // entity references inside entity references
    size_t maxExpandedChars = 0;      // set per document
    size_t expandedChars = 0;
    size_t maxExternalResources = 32; // fetched external subsets and parameter entities
    size_t externalResources = 0;
};

using ExternalFetcher = std::function<std::string(const std::string& address)>;

}  // namespace zsr::xml
