// Paths the plug-in is handed by others (a document's settings, an outside program): whether a
// whole path reaches its file through a link.
#pragma once
#include <string>

namespace Kwpf {

// Whether any part of a whole path ("X:\folder\...\name": a drive, then parts that are neither
// empty nor "." or "..") is a link (a reparse point): each folder from the drive's first down to
// the named file itself is looked at. A part that does not exist ends the look, as nothing
// below it exists. A path that is not whole counts as passing through a link.
bool PathPassesThroughLink(const std::u16string& path);

}  // namespace Kwpf
