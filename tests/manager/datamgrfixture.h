// A data manager bound as the configuration plug-in binds it: over a device model manager of
// the sample printer, the constraint engine, the layout index and the resource libraries.
#pragma once
#include <kwplat/control.h>

#include <memory>

#include "constraints/csthandler.h"
#include "defaultpart.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "devmode/devmodehandler.h"
#include "mgrfixture.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"

namespace KwMgrTest {

class DataMgrFixture : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(InitWithPrivateDevmode(manager_));
        cst_.reset(Kwpf::CCstHandler::Create(description_, &manager_));
        ASSERT_NE(cst_, nullptr);
        ASSERT_TRUE(layout_.Init(description_, &options_));
        resources_ = std::make_unique<Kwpf::CResourceHandler>(KwPlat::GetDriverFolder());
        dm_.SetDeviceModelMgr(&manager_);
        dm_.SetLayoutHandler(&layout_);
        dm_.SetCstHandler(cst_.get());
        dm_.SetResourceHandler(resources_.get());
    }

    // Initialises the manager over the private part of a default DEVMODE, as a sheet has it.
    void InitWithPrivateDevmode(Kwpf::CDeviceModelMgr& manager) {
        Kwpf::CDeviceModelMgr probe;  // only makes the default part
        ASSERT_EQ(InitPS(probe), S_OK);
        publicPart_.assign(sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra, 0);
        auto* publicDevmode = reinterpret_cast<DEVMODEW*>(publicPart_.data());
        IPrintCoreHelperPS* helper = NewPSHelper();
        ASSERT_NE(helper, nullptr);
        ASSERT_TRUE(KwPlat::InitCoreDevmode(helper, publicDevmode, static_cast<DWORD>(publicPart_.size())));
        ASSERT_EQ(KwTest::BuildDefaultPrivatePart(printer_, publicDevmode, probe, privatePart_), S_OK);
        manager.SetCoreHelperPS(helper);
        manager.SetPublicDevmode(publicDevmode);
        manager.SetPrinterHandle(printer_);
        manager.SetOemDevmode(privatePart_.data());
        manager.SetDeviceDescription(description_);
        ASSERT_EQ(manager.Init(Kwpf::kInitModeNormal), S_OK);
        // The probe cannot write what the private part keeps: its defaults are written here, as
        // the plug-in's default DEVMODE holds them.
        for (const auto& [feature, option] : KeptDefaults(manager)) manager.SetOptionString(feature, option);
    }

    std::vector<BYTE> publicPart_;
    std::vector<BYTE> privatePart_;
    Kwpf::CDeviceModelMgr manager_;
    Kwpf::CMgrCurrentOptionSource options_{&manager_};
    std::unique_ptr<Kwpf::CCstHandler> cst_;
    Kwpf::CLayoutHandler layout_;
    std::unique_ptr<Kwpf::CResourceHandler> resources_;
    Kwpf::CDataMgr dm_;
};

}  // namespace KwMgrTest
