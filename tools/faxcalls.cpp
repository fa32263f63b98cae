/*
 * In builds with KWHOST_FAX_LIBRARY, keeps the driver folder's fax library loaded for the object's
 * lifetime, emptying its record at the start and reading it through exports found by name.
 */
#include "faxcalls.h"

#include <kwplat/control.h>

namespace KwHost {

namespace {

using CallsFn = const char* (*)();
using ClearFn = void (*)();

template <typename Fn>
Fn Entry(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

}  // namespace

FaxLibraryCalls::FaxLibraryCalls() {
#ifdef KWHOST_FAX_LIBRARY
    const std::u16string path = KwPlat::GetDriverFolder() + u"kwdfax64.dll";
    m_library = LoadLibraryW(path.c_str());
#endif
    if (auto clear = Entry<ClearFn>(m_library, "KwFaxStub_ClearCalls")) clear();
}

FaxLibraryCalls::~FaxLibraryCalls() {
    if (m_library) FreeLibrary(m_library);
}

std::string FaxLibraryCalls::Recorded() const {
    auto calls = Entry<CallsFn>(m_library, "KwFaxStub_Calls");
    const char* text = calls ? calls() : nullptr;
    // The text is copied, so the result outlives the library; a missing library or export gives
    // "".
    return text ? text : "";
}

}  // namespace KwHost
