// General entity references [68] as content and attribute values meet them:
// the checks every reference must pass, and entering an entity's replacement
// text with its nesting depth and expanded size bounded.
#pragma once

#include <string>
#include <string_view>

#include "service/filelist/xml/Dtd.h"
#include "service/filelist/xml/Scanner.h"

namespace zsr::xml {

// The character of amp, lt, gt, apos or quot; 0 for any other name.
char PredefinedEntity(std::string_view name);

// The declaration of an entity referenced at `at`, after the constraints
// "Entity Declared", "Parsed Entity" and "No Recursion"; null for an
// undeclared entity that a reader without validation passes over.
EntityDecl* LookUpGeneralEntity(Scanner& s, Dtd& dtd, std::string_view name, const char* at);

// Makes the replacement text of an internal entity the current source.
void EnterEntity(Scanner& s, Dtd& dtd, EntityBudget& budget, EntityDecl& entity);
// Back to the source that referenced it.
void LeaveEntity(Scanner& s);

// [10] AttValue, normalised as XML 1.0 prescribes (every white space character
// becomes a blank, references replaced), appended to `out`. The cursor stands
// on the opening quote.
void ParseAttValue(Scanner& s, Dtd& dtd, EntityBudget& budget, std::string& out);

// An attribute of a type other than CDATA: blanks trimmed and each inner
// stretch of blanks collapsed, in `value` from `begin` on.
void CollapseBlanks(std::string& value, size_t begin);

}  // namespace zsr::xml
