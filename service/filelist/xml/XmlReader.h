// The XML 1.0 reader: checks that a document is well-formed, failing at the
// first fault with a message that names it and its position, and builds the
// compact tree of its elements. No XML library; the grammar is our own code.
#pragma once

#include <memory>
#include <string>

#include "service/filelist/xml/Dtd.h"
#include "service/filelist/xml/XmlDocument.h"

namespace zsr::xml {

struct ReadOptions {
    // The address the document came from; an external subset it names is
    // fetched relative to it, through `fetch`, and only from its origin.
    std::string address;
    ExternalFetcher fetch;
};

// Reads the bytes of a whole document. Throws zsr::Error with the message of
// the first fault of well-formedness or encoding.
std::shared_ptr<Document> ReadDocument(std::string bytes, const ReadOptions& options);

}  // namespace zsr::xml
