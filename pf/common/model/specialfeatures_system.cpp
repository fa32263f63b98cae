// The system features: the Windows version, the processor and the kind of core driver.
#include "model/specialfeatures.h"

namespace Kwpf {

namespace {

const PCSTR kOSTypes[] = {"Windows2000", "WindowsXP", "Windows2003", "WindowsVista"};
const PCSTR kCPUTypes[] = {"Intelx86", "AMD64"};
// GetOptionFromDevmodeImpl picks from this list by position, 1 for a GPD container and 0
// otherwise, so the two names must keep their places.
const PCSTR kPluginTypes[] = {"PScript", "UniDrv"};

// N is deduced from the array, so the count follows the table when a name is added. The caller
// gets a pointer to the static table and not a copy: it must neither free it nor write to it. The
// const_cast just fits the type of the out-parameter.
template <size_t N>
HRESULT AnswerList(const PCSTR (&list)[N], PCSTR** options, DWORD* count) {
    if (!options || !count) {
        return E_INVALIDARG;
    }
    *options = const_cast<PCSTR*>(list);
    *count = static_cast<DWORD>(N);
    return S_OK;
}

using SystemInfoCall = void (*)(LPSYSTEM_INFO);

}  // namespace

// ---------------------------------------------------------------------------------------------
// CFeature_System

CFeature_System::CFeature_System(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name)
    : CFeature(manager, container, name, kModelPlugIn, false) {}

HRESULT CFeature_System::GetFeatureEntry(PCSTR, CDDAttribute&) { return E_FAIL; }

HRESULT CFeature_System::GetOptionAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }

HRESULT CFeature_System::GetOptionEntry(PCSTR, PCSTR, CDDAttribute&) { return E_FAIL; }

DWORD CFeature_System::GetFeatureType() { return 0; }

DWORD CFeature_System::GetInputType() { return 11; }

HRESULT CFeature_System::GetFeatureAttributeImpl(PCSTR, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }

HRESULT CFeature_System::GetOptionValueImpl(BYTE*, DWORD*) { return E_FAIL; }

// No stored setting lies behind the answer: the query goes to the derived class's
// GetOptionFromDevmodeImpl with a null DEVMODE and size 0, so an override must not depend on
// either.
HRESULT CFeature_System::GetOptionImpl(PCSTR* option) { return GetOptionFromDevmodeImpl(nullptr, 0, option); }

HRESULT CFeature_System::SetOptionsImpl(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*) {
    return E_FAIL;
}

HRESULT CFeature_System::ApplyOptionUpdateImpl(const BYTE*, DWORD) { return E_FAIL; }

HRESULT CFeature_System::SetOptionImpl(PCSTR, DWORD*) { return E_FAIL; }

// ---------------------------------------------------------------------------------------------
// CFeature_OSType

HRESULT CFeature_OSType::GetOptionFromDevmodeImpl(const DEVMODEW*, DWORD, PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    OSVERSIONINFOW version = {};
    // GetVersionExW rejects a structure whose size field is not filled in beforehand.
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) {
        return E_FAIL;
    }
    // The limit on the minor version keeps the index inside the table: 5.1 gives index 1,
    // "WindowsXP".
    if (version.dwMajorVersion == 5 && version.dwMinorVersion <= 2) {
        *option = kOSTypes[version.dwMinorVersion];
        return S_OK;
    }
    // The minor version is not looked at here, so 6.1 is answered with the same name as 6.0.
    if (version.dwMajorVersion == 6) {
        *option = kOSTypes[3];
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CFeature_OSType::LoadOptionList(PCSTR** options, DWORD* count, DWORD) {
    return AnswerList(kOSTypes, options, count);
}

// ---------------------------------------------------------------------------------------------
// CFeature_CPUType

HRESULT CFeature_CPUType::GetOptionFromDevmodeImpl(const DEVMODEW*, DWORD, PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    // This load is balanced by FreeLibrary below; the function pointer is used before that
    // release, while info is a local copy that stays valid after it.
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    if (!kernel) {
        return E_FAIL;
    }
    // The native call tells a 32-bit process on a 64-bit system the truth; older systems lack it.
    SYSTEM_INFO info = {};
    const FARPROC native = GetProcAddress(kernel, "GetNativeSystemInfo");
    if (native) {
        reinterpret_cast<SystemInfoCall>(reinterpret_cast<void*>(native))(&info);
    } else {
        GetSystemInfo(&info);
    }
    FreeLibrary(kernel);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_INTEL:
            *option = kCPUTypes[0];
            return S_OK;
        case PROCESSOR_ARCHITECTURE_AMD64:
            *option = kCPUTypes[1];
            return S_OK;
        // Another architecture, such as ARM64, has no name in the list; *option is then left
        // untouched.
        default:
            return E_FAIL;
    }
}

HRESULT CFeature_CPUType::LoadOptionList(PCSTR** options, DWORD* count, DWORD) {
    return AnswerList(kCPUTypes, options, count);
}

// ---------------------------------------------------------------------------------------------
// CFeature_PluginType

HRESULT CFeature_PluginType::GetOptionArray(PCSTR** options, DWORD* count, DWORD) {
    return AnswerList(kPluginTypes, options, count);
}

// A missing container counts as PScript, like one that is not GPD; the null test must stay in
// front of IsGpd.
HRESULT CFeature_PluginType::GetOptionFromDevmodeImpl(const DEVMODEW*, DWORD, PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    *option = Container() && Container()->IsGpd() ? kPluginTypes[1] : kPluginTypes[0];
    return S_OK;
}

}  // namespace Kwpf
