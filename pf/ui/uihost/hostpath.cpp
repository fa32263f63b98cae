#include "uihost/hostpath.h"

#include <windows.h>

namespace Kwpf {

bool PathPassesThroughLink(const std::u16string& path) {
    if (path.size() < 4 || path[1] != u':' || (path[2] != u'\\' && path[2] != u'/')) return true;
    // A link anywhere on the path sends the rest of it elsewhere: the folders are looked at one
    // by one, not only the file that the last part names.
    for (size_t end = path.find_first_of(u"\\/", 3);; end = path.find_first_of(u"\\/", end + 1)) {
        const std::u16string part = path.substr(0, end);
        const size_t start = part.find_last_of(u"\\/") + 1;
        const std::u16string name = part.substr(start);
        if (name.empty() || name == u"." || name == u"..") return true;
        const DWORD attributes = GetFileAttributesW(part.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return false;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
        if (end == std::u16string::npos) return false;
    }
}

}  // namespace Kwpf
