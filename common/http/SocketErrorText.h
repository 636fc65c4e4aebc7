// The messages of transport failures as users read them: "Socket Error # n",
// CR LF, and the text of the Windows Sockets error number.
#pragma once

#include <string>

namespace zsr::http {

// The text of a Windows Sockets error number; empty for a number not known.
std::string SocketErrorText(int number);

// "Socket Error # <number>\r\n<text>".
std::string SocketErrorMessage(int number);

}  // namespace zsr::http
