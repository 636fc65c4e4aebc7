// The upload form as the upload script reads it, written out by hand for
// client tests that post to the demo scripts without the service's form.
#pragma once

#include <string>

#include "tests/support/HttpTestSupport.h"

namespace zsr::test {

// A file part "AIRFile" with an empty content type, then the value part "idHeadquarters".
inline MemoryForm UploadForm(const std::string& path, const std::string& fileBytes, const std::string& headquartersId)
{
    const std::string boundary = "--------013124120000000";
    const std::string body = "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"AIRFile\"; filename=\"" + path + "\"\r\n"
        "Content-Type: \r\n"
        "\r\n" + fileBytes + "\r\n"
        "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"idHeadquarters\"\r\n"
        "\r\n" + headquartersId + "\r\n"
        "--" + boundary + "--\r\n";
    return MemoryForm("multipart/form-data; boundary=" + boundary, body);
}

}  // namespace zsr::test
