// Where an external subset or external parameter entity is fetched from: its
// system identifier resolved against the address of the text that names it.
// Only http addresses are fetched; a local file or another scheme never is.
#pragma once

#include <string>

namespace zsr::xml {

// The absolute http address of `systemId` relative to `base`; throws zsr::Error
// when the result would not be an http address.
std::string ResolveExternalAddress(const std::string& base, const std::string& systemId);

}  // namespace zsr::xml
