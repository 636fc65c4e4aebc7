// Markup that may stand in the prolog, in content and in the document type
// declaration alike: comments [15] and processing instructions [16].
#pragma once

#include "service/filelist/xml/Scanner.h"

namespace zsr::xml {

// [15] Comment ::= '<!--' ((Char - '-') | ('-' (Char - '-')))* '-->'
// The cursor stands on "<!--".
void ParseComment(Scanner& s);

// [16] PI ::= '<?' PITarget (S (Char* - (Char* '?>' Char*)))? '?>'
// [17] PITarget ::= Name - (('X' | 'x') ('M' | 'm') ('L' | 'l'))
// The cursor stands on "<?".
void ParsePI(Scanner& s);

// Checks that every character up to `end` is an XML Char [2] in valid UTF-8.
void CheckChars(Scanner& s, const char* end);

}  // namespace zsr::xml
