// The sample printer's data manager bound as a sheet binds it, for the benchmarks of controls,
// dialogs and saved settings.
#pragma once
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/user.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "constraints/csthandler.h"
#include "coreprinters.h"
#include "defaultpart.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"
#include "devmode/devmodehandler.h"
#include "sampleprinter.h"
#include "testmachine.h"
#include "uihost/uiinfo.h"

namespace KwBench {

// The data manager bound over the sample printer as a sheet binds it.
class SamplePrinter {
public:
    // With `sheetDevmode`, the manager works over the default DEVMODE's private part as a sheet's
    // does, so that the settings kept there (the watermark's, for one) can be read and changed.
    bool Open(const char16_t* printerName, bool sheetDevmode = false) {
        // Each failing step returns false at once and undoes nothing here; the destructor releases
        // whatever was already acquired, testing the helper and the printer handle for null.
        if (!KwTest::InstallSamplePrinter(printerName, "KW-MF4500")) return false;
        // OpenPrinterW takes a non-const name, so it gets a writable copy.
        std::u16string name = printerName;
        if (!OpenPrinterW(name.data(), &printer_, nullptr)) return false;
        Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
        if (!description || KwPlat::CreatePSCoreHelper(KwTest::SamplePPDPath(), nullptr, &helper_) != S_OK) return false;
        // Runs once the helper and the handle exist, because it uses both, and before
        // manager_.Init, so that the manager already has its DEVMODE pointers when it initialises.
        if (sheetDevmode && !MakeDevmode(description)) return false;
        manager_.SetCoreHelperPS(helper_);
        manager_.SetPrinterHandle(printer_);
        manager_.SetDeviceDescription(description);
        if (manager_.Init(Kwpf::kInitModeNormal) != S_OK) return false;
        cst_.reset(Kwpf::CCstHandler::Create(description, &manager_));
        if (!cst_ || !layout_.Init(description, &options_)) return false;
        resources_ = std::make_unique<Kwpf::CResourceHandler>(KwPlat::GetDriverFolder());
        data_.SetDeviceModelMgr(&manager_);
        data_.SetLayoutHandler(&layout_);
        data_.SetCstHandler(cst_.get());
        data_.SetResourceHandler(resources_.get());
        data_.SetResourcePath(KwPlat::GetDriverFolder());
        param_.cbSize = sizeof(param_);
        param_.hPrinter = printer_;
        host_ = std::make_unique<Kwpf::CSystemUIInfo>(nullptr, &param_, nullptr, 1);
        return true;
    }
    ~SamplePrinter() {
        // The host was built over param_, which carries the printer handle, so it goes before the
        // handle is closed. Left to member destruction, it would outlive both the helper and the
        // handle.
        host_.reset();
        if (helper_) helper_->Release();
        if (printer_) ClosePrinter(printer_);
    }
    // Null until Open has succeeded; the object stays owned by this class.
    Kwpf::CSystemUIInfo* Host() { return host_.get(); }
    // Fills both DEVMODE parts through a temporary manager that has no DEVMODE set, then hands
    // them to manager_. Needs helper_ and printer_ to be set already.
    bool MakeDevmode(Kwpf::CDeviceDescription_PlugIn* description) {
        Kwpf::CDeviceModelMgr probe;  // only makes the default private part
        probe.SetCoreHelperPS(helper_);
        probe.SetPrinterHandle(printer_);
        probe.SetDeviceDescription(description);
        if (probe.Init(Kwpf::kInitModeNormal) != S_OK) return false;
        // One zeroed block holds the DEVMODEW and, right behind it, the core helper's extra bytes;
        // the size passed below covers both.
        publicPart_.assign(sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra, 0);
        auto* publicDevmode = reinterpret_cast<DEVMODEW*>(publicPart_.data());
        if (!KwPlat::InitCoreDevmode(helper_, publicDevmode, static_cast<DWORD>(publicPart_.size()))) return false;
        if (KwTest::BuildDefaultPrivatePart(printer_, publicDevmode, probe, privatePart_) != S_OK) return false;
        // The manager gets raw pointers into the two vectors, so they are set only after both are
        // filled; resizing either vector later could leave the manager with a dangling pointer.
        manager_.SetPublicDevmode(publicDevmode);
        manager_.SetOemDevmode(privatePart_.data());
        return true;
    }
    Kwpf::CDataMgr* Data() { return &data_; }

private:
    // Declared first, so it is destroyed last, after every member that was set up on this machine.
    KwTest::ScopedMachine machine_;
    HANDLE printer_ = nullptr;
    std::vector<BYTE> publicPart_;
    std::vector<BYTE> privatePart_;
    IPrintCoreHelperPS* helper_ = nullptr;
    Kwpf::CDeviceModelMgr manager_;
    // Holds the address of manager_, so it is declared after it and destroyed before it.
    Kwpf::CMgrCurrentOptionSource options_{&manager_};
    std::unique_ptr<Kwpf::CCstHandler> cst_;
    Kwpf::CLayoutHandler layout_;
    std::unique_ptr<Kwpf::CResourceHandler> resources_;
    Kwpf::CDataMgr data_;
    OEMUIPSPARAM param_{};
    std::unique_ptr<Kwpf::CSystemUIInfo> host_;
};

}  // namespace KwBench
