// The configuration plug-in as the core loads and calls it: dlopen, DllGetClassObject, the
// class factory, PublishDriverInterface and the DevMode and DeviceCapabilities calls.
#include <dlfcn.h>
#include <kwplat/corehelper.h>
#include <win/oemui.h>

#include <kwplat/control.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "description/dxdloader.h"
#include "description/dxdshare.h"
#include "host.h"

namespace KwHost {

PluginLibrary::PluginLibrary(const std::string& path) {
    // A bare file name is the file in the current folder, never a library found on the search path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        throw HostError{"cannot load the plug-in " + path + ": " + (error ? error : "unknown error")};
    }
    if (!Symbol("DllGetClassObject")) {
        dlclose(handle_);
        handle_ = nullptr;
        throw HostError{path + " is no configuration plug-in: it has no DllGetClassObject"};
    }
    LoadAsCoreDoes(file);
    // The description the plug-in loads for a printer is the one the host's own reading of the
    // settings uses: one load a process.
    if (auto share = reinterpret_cast<Kwpf::PFN_SHAREDESCRIPTION>(Symbol(Kwpf::kShareDescriptionExport))) {
        Kwpf::CDXDSingleton::GetInstance()->SetSharedSource(share);
        sharesDescription_ = true;
    }
}

// The core loads the plug-in from the driver folder through the system's loader, which is how
// the plug-in finds its own module (its file name, and the version block its About box shows).
// The library goes there as a second name of the same file, so that the loader maps the library
// already loaded here instead of a second copy with globals of its own; where the file system
// cannot give the library a second name, the plug-in runs without a module of its own.
void PluginLibrary::LoadAsCoreDoes(const std::string& file) {
    const std::u16string windowsPath = KwPlat::GetDriverFolder() + kConfigPluginFile;
    const std::string target = KwPlat::MapPath(windowsPath);
    try {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
        InstallDriverFile(file, target, InstallMode::LinkLibrary);
    } catch (const HostError&) {
        return;
    }
    struct stat built {}, installed {};
    if (stat(file.c_str(), &built) != 0 || stat(target.c_str(), &installed) != 0 || built.st_dev != installed.st_dev ||
        built.st_ino != installed.st_ino) {
        return;
    }
    module_ = LoadLibraryW(windowsPath.c_str());
}

PluginLibrary::~PluginLibrary() {
    if (!handle_) {
        return;
    }
    // Descriptions already had stay readable: the plug-in stays loaded once loaded.
    if (sharesDescription_) {
        Kwpf::CDXDSingleton::GetInstance()->SetSharedSource(nullptr);
    }
    // The core unloads a plug-in only when it says it may.
    auto canUnload = reinterpret_cast<PFN_DLLCANUNLOADNOW>(Symbol("DllCanUnloadNow"));
    if (!canUnload || canUnload() == S_OK) {
        if (module_) FreeLibrary(module_);
        dlclose(handle_);
    }
}

void* PluginLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

struct PluginSession::Impl {
    IPrintOemUI2* ui = nullptr;
};

namespace {

std::string Failure(const std::string& what, HRESULT hr) { return what + " (" + Hex(static_cast<uint32_t>(hr)) + ")"; }

}  // namespace

PluginSession::PluginSession(PluginLibrary& library, IPrintCoreHelper* helper) : impl_(std::make_unique<Impl>()) {
    auto getClassObject = reinterpret_cast<PFN_DLLGETCLASSOBJECT>(library.Symbol("DllGetClassObject"));
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr) || !factory) {
        throw HostError{Failure("the plug-in gives no class factory", hr)};
    }
    hr = factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&impl_->ui));
    factory->Release();
    if (FAILED(hr) || !impl_->ui) {
        impl_->ui = nullptr;
        throw HostError{Failure("the plug-in's class factory makes no IPrintOemUI2", hr)};
    }
    DWORD signature = 0;
    if (FAILED(GetInfo(OEMGI_GETSIGNATURE, signature))) {
        impl_->ui->Release();
        impl_->ui = nullptr;
        throw HostError{"the plug-in gives no signature"};
    }
    // The core publishes its helper first.
    hr = impl_->ui->PublishDriverInterface(helper);
    if (FAILED(hr)) {
        impl_->ui->Release();
        impl_->ui = nullptr;
        throw HostError{Failure("the plug-in refuses the core's helper", hr)};
    }
}

PluginSession::~PluginSession() {
    if (impl_->ui) {
        impl_->ui->Release();
    }
}

HRESULT PluginSession::GetInfo(DWORD mode, DWORD& value) {
    DWORD needed = 0;
    return impl_->ui->GetInfo(mode, &value, sizeof value, &needed);
}

IPrintOemUI2* PluginSession::Object() const { return impl_->ui; }

HRESULT PluginSession::DevMode(DWORD mode, OEMDMPARAM& param) { return impl_->ui->DevMode(mode, &param); }

HRESULT PluginSession::DocumentEvent(HANDLE printer, HDC hdc, INT event, ULONG inputSize, PVOID input, ULONG outputSize,
                                     PVOID output, INT* result) {
    return impl_->ui->DocumentEvent(printer, hdc, event, inputSize, input, outputSize, output, result);
}

HRESULT PluginSession::DeviceCapabilities(HANDLE printer, const std::u16string& device, WORD index, void* output,
                                          DEVMODEW* publicDevmode, void* privatePart, DWORD oldResult,
                                          DWORD* result) {
    std::u16string name = device;
    return impl_->ui->DeviceCapabilities(nullptr, printer, name.data(), index, output, publicDevmode, privatePart,
                                         oldResult, result);
}

namespace {

struct HelperRelease {
    void operator()(IPrintCoreHelper* helper) const { helper->Release(); }
};
using HelperPtr = std::unique_ptr<IPrintCoreHelper, HelperRelease>;

OEMDMPARAM NewParam(PluginLibrary& library, HANDLE printer) {
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer;
    param.hModule = library.module();
    return param;
}

// The core's own merge of an input DEVMODE: the public fields it carries and, when the input
// was made by the same core, the core's part.
void MergeCoreParts(DevmodeBuffer& devmode, const DevmodeBuffer& input, CoreKind core) {
    constexpr size_t kFirst = offsetof(DEVMODEW, dmFields);
    const size_t end = std::min<size_t>(input.originalPublicSize, sizeof(DEVMODEW));
    if (end > kFirst) {
        std::memcpy(devmode.bytes.data() + kFirst, input.bytes.data() + kFirst, end - kFirst);
    }
    const DWORD coreSize = devmode.CorePartSize(core);
    if (coreSize && input.CorePartSize(core) == coreSize) {
        std::memcpy(devmode.bytes.data() + devmode.dm()->dmSize, input.bytes.data() + input.dm()->dmSize, coreSize);
    }
}

}  // namespace

DevmodeBuffer MakeDevmode(PluginLibrary& library, const PrinterInfo& printer, HANDLE handle,
                          const DevmodeRequest& request) {
    // The size of the plug-in's part, asked of an instance over the core's own DEVMODE.
    DWORD pluginSize = 0;
    {
        HelperPtr helper(CreateCoreHelper(printer, nullptr));
        PluginSession session(library, helper.get());
        OEMDMPARAM param = NewParam(library, handle);
        const HRESULT hr = session.DevMode(OEMDM_SIZE, param);
        if (FAILED(hr)) {
            throw HostError{Failure("OEMDM_SIZE failed", hr)};
        }
        pluginSize = param.cbBufSize;
    }
    const WORD coreSize = CoreExtraSize(printer.core);
    if (pluginSize > 0xFFFFu - coreSize) {
        throw HostError{"the plug-in asks for a private DEVMODE of " + std::to_string(pluginSize) + " bytes"};
    }

    DevmodeBuffer devmode;
    devmode.bytes.assign(sizeof(DEVMODEW) + coreSize + pluginSize, 0);
    devmode.dm()->dmSize = sizeof(DEVMODEW);
    devmode.dm()->dmDriverExtra = coreSize;
    HelperPtr helper(CreateCoreHelper(printer, devmode.dm()));
    if (!KwPlat::InitCoreDevmode(helper.get(), devmode.dm(), sizeof(DEVMODEW) + coreSize, printer.name)) {
        throw HostError{"the core cannot make its default DEVMODE"};
    }
    if (devmode.CorePartSize(printer.core) != devmode.dm()->dmDriverExtra) {
        throw HostError{"the core's part of the DEVMODE is not where it should be"};
    }

    // The plug-in builds its default over the core's DEVMODE as it stands (its extra bytes
    // are the core's part alone); the plug-in's part is counted in once it is made.
    PluginSession session(library, helper.get());
    OEMDMPARAM param = NewParam(library, handle);
    param.pPublicDMIn = devmode.dm();
    param.pPublicDMOut = devmode.dm();
    param.pOEMDMOut = devmode.bytes.data() + sizeof(DEVMODEW) + coreSize;
    param.cbBufSize = pluginSize;
    HRESULT hr = session.DevMode(OEMDM_DEFAULT, param);
    if (FAILED(hr)) {
        // The plug-in builds its default from the device description: name a missing one.
        const std::string why = DescribeMissingDescription(handle);
        throw HostError{Failure("OEMDM_DEFAULT failed", hr) + (why.empty() ? "" : ": " + why)};
    }
    devmode.dm()->dmDriverExtra = static_cast<WORD>(coreSize + pluginSize);

    // The dialog's first step over the printer's default: the default is its own input.
    DevmodeBuffer self;
    const DevmodeBuffer* inputDevmode = request.input;
    if (!inputDevmode && request.validate) {
        self = devmode;
        inputDevmode = &self;
    }
    if (inputDevmode) {
        const DevmodeBuffer& input = *inputDevmode;
        MergeCoreParts(devmode, input, printer.core);
        // The core validates the public fields the input brings: its options that stand for
        // them follow.
        KwPlat::ApplyCorePublicFields(helper.get(), devmode.dm(), sizeof(DEVMODEW) + coreSize);
        // The plug-in's part lies behind the core's own part: a DEVMODE that another core made
        // has no part this core can find, and the plug-in's defaults stay.
        const bool sameCore = input.CorePartSize(printer.core) == devmode.CorePartSize(printer.core);
        if (sameCore && input.PluginPartSize(printer.core)) {
            param = NewParam(library, handle);
            param.pPublicDMIn = const_cast<DEVMODEW*>(input.dm());
            param.pPublicDMOut = devmode.dm();
            param.pOEMDMIn = const_cast<BYTE*>(input.bytes.data()) + input.PluginPartOffset(printer.core);
            param.pOEMDMOut = devmode.PluginPart(printer.core);
            param.cbBufSize = pluginSize;
            hr = session.DevMode(request.convert ? OEMDM_CONVERT : OEMDM_MERGE, param);
            if (FAILED(hr)) {
                throw HostError{Failure(request.convert ? "OEMDM_CONVERT failed" : "OEMDM_MERGE failed", hr)};
            }
        }
    }
    return devmode;
}

}  // namespace KwHost
