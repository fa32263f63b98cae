// The checks of an address a user types: an e-mail address and a web address. The edit boxes
// that take them refuse anything else, and the print-time registration opens only a web address
// that passes.
#pragma once
#include <string>

namespace Kwpf {

// name@domain: a local part and a domain of printable ASCII without blanks, quotes, commas,
// angle brackets, a second "@" or control characters, the domain with a dot between labels.
bool IsAcceptableEmailAddress(const std::u16string& text);
// An "http://" or "https://" address (either letter case) with a host name, optionally a port
// and a path; no blanks, quotes, angle brackets or control characters anywhere.
bool IsAcceptableUrl(const std::u16string& text);

}  // namespace Kwpf
