// Where an external subset or external parameter entity is fetched from: its
// system identifier resolved against the address of the text that names it.
// Only addresses on the list's own origin (scheme, host and port) are
// fetched: a list must not make the service read another server, a local
// file, or a plain http resource of an https list.
#pragma once

#include <string>

namespace zsr::xml {

// The absolute address of `systemId` relative to `base`; throws zsr::Error
// ("External resource '<address>' refused: it is not on the list's origin
// <origin>") unless it lies on the origin of `listAddress`.
std::string ResolveExternalAddress(const std::string& listAddress, const std::string& base, const std::string& systemId);

}  // namespace zsr::xml
