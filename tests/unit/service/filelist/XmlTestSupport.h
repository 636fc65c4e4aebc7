// Helpers of the XML reader tests: read a document, or the message it fails with.
#pragma once

#include <map>
#include <string>

#include "base/Error.h"
#include "service/filelist/xml/XmlReader.h"
#include "tests/support/ThrownMessage.h"

namespace zsr::xml::test {

inline ReadOptions OptionsServing(const std::map<std::string, std::string>* resources)
{
    ReadOptions options;
    options.address = "http://127.0.0.1/list.php?getFileList=1";
    options.fetch = [resources](const std::string& address) -> std::string {
        if (resources) {
            const auto found = resources->find(address);
            if (found != resources->end())
                return found->second;
        }
        throw Error("File '" + address.substr(7) + "' could not be found");
    };
    return options;
}

// The fault's message, or "" when the document is well-formed.
inline std::string FaultOf(const std::string& bytes, const std::map<std::string, std::string>* resources = nullptr)
{
    return zsr::test::ThrownMessage([&] { ReadDocument(bytes, OptionsServing(resources)); });
}

// The text of the root's first child element.
inline std::string FirstChildText(const std::string& bytes)
{
    const auto document = ReadDocument(bytes, OptionsServing(nullptr));
    const Element* child = document->Root()->FirstChild();
    return child ? std::string(child->Text()) : "<no child>";
}

}  // namespace zsr::xml::test
