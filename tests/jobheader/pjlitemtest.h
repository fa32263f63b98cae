// What the tests of the job-header item groups share: a settings table whose features the test
// may also mark unselectable, a job information record, and the line forms of the header.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "pjlsettings.h"
#include "testmachine.h"

namespace KwPjlItemTest {

using Setting = std::pair<const char*, const char*>;

class ItemMgr : public KwPjlTest::SettingsMgr {
public:
    bool IsFeatureSelectable(PCSTR feature) override { return unselectable.count(feature) == 0; }
    std::set<std::string> unselectable;
};

// A job attribute line and a set line of the JOBATTR mode in the PCL form (line end "\n").
inline std::string Attr(const std::string& key, const std::string& value, const std::string& end = "\n") {
    return "@PJL SET JOBATTR=\"@" + key + "=" + value + "\"" + end;
}
inline std::string Set(const std::string& key, const std::string& value, const std::string& end = "\n") {
    return "@PJL SET " + key + "=" + value + end;
}

class ItemTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        info_ = std::make_unique<Kwpf::CJobInfo>();
        ASSERT_TRUE(info_->IsValid());
    }

    void SetJobType(const std::string& type) { ASSERT_TRUE(info_->SetStringA(Kwpf::JI_JOB_TYPE, type)); }
    void Apply(std::initializer_list<Setting> settings) {
        for (const Setting& s : settings) {
            mgr_.Set(s.first, s.second);
        }
    }

    template <class T>
    std::string Make(DWORD kind = Kwpf::PDL_KIND_PCL, DWORD mode = Kwpf::PJL_MODE_JOBATTR) {
        T item(&mgr_, info_.get());
        return item.Make(mode, kind);
    }

    ItemMgr mgr_;
    std::unique_ptr<Kwpf::CJobInfo> info_;
};

}  // namespace KwPjlItemTest
