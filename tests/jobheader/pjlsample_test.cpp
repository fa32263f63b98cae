// The identity and customer name items over the sample device's own description: the host
// and user name limits and character ranges of "PJLInfo" and the customer name limits, read by
// a real device model manager. The current options that the test needs come from a table.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "../manager/mgrfixture.h"
#include "base/strutil.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlaccount.h"
#include "jobheader/pjlidentity.h"
#include "jobheader/pscomment.h"

namespace {

using namespace Kwpf;

std::string SampleAttr(const std::string& key, const std::string& value) {
    return "@PJL SET JOBATTR=\"@" + key + "=" + value + "\"\r\n";
}

// A manager over the sample description whose current options the test may set.
class SampleOptionsMgr : public CDeviceModelMgr {
public:
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionString(feature, option);
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionW(feature, option);
        }
        option = Utf8ToWString(found->second);
        return S_OK;
    }
    std::map<std::string, std::string> options;
};

class SampleItemTest : public KwMgrTest::ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        ASSERT_EQ(InitPS(mgr_), S_OK);
        info_ = std::make_unique<CJobInfo>();
    }
    template <class T>
    std::string Make() {
        T item(&mgr_, info_.get());
        return item.Make(PJL_MODE_JOBATTR, PDL_KIND_PS);
    }

    SampleOptionsMgr mgr_;
    std::unique_ptr<CJobInfo> info_;
};

TEST_F(SampleItemTest, HostNameFollowsTheDeviceLimitAndRanges) {
    const struct {
        const char* host;
        std::string expected;
    } cases[] = {
        {"KWHOST-01", SampleAttr("CNAM", "KWHOST-01")},
        {"KW HOST", SampleAttr("CNAM", "UnknownHost")},  // the blank is outside the range
        {"KW\\HOST", SampleAttr("CNAM", "UnknownHost")},  // inhibited
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(info_->SetStringA(JI_HOST_NAME, c.host));
        EXPECT_EQ(Make<CPJLItem_CNAM>(), c.expected) << c.host;
    }
}

TEST_F(SampleItemTest, UserNameFollowsTheDeviceLimitAndRanges) {
    mgr_.options["AccountingSystem"] = "Standard";
    JobInfoAccount account{};
    account.flags = kAccountFlagOwnerTyped;
    const struct {
        std::u16string name;
        std::string expected;
    } cases[] = {
        {u"Jane Doe", SampleAttr("JOAU", "Jane Doe")},
        {u"Jane\\Doe", SampleAttr("JOAU", "UnknownUser")},            // inhibited
        {std::u16string(32, u'j'), SampleAttr("JOAU", std::string(32, 'j'))},
        {std::u16string(33, u'j'), SampleAttr("JOAU", "UnknownUser")},  // beyond the limit
    };
    for (const auto& c : cases) {
        std::memset(account.jobOwnerName, 0, sizeof(account.jobOwnerName));
        std::memcpy(account.jobOwnerName, c.name.c_str(), c.name.size() * sizeof(WCHAR));
        ASSERT_TRUE(info_->SetMemberBytes(JI_ACCOUNT, &account, sizeof(account)));
        EXPECT_EQ(Make<CPJLItem_JOAU>(), c.expected);
    }
}

TEST_F(SampleItemTest, CustomerNamesAreCutToTheDescriptionLimits) {
    mgr_.options["PLOVName"] = "PLOVERNAME12";
    mgr_.options["MIRTName"] = "MIRTNAME-0123456789";
    EXPECT_EQ(Make<CPJLItem_SSNA>(), "");  // the device key is off by default
    mgr_.options["pfsst_RQ4520"] = "On";
    EXPECT_EQ(Make<CPJLItem_MSCF>() + Make<CPJLItem_SFNA>() + Make<CPJLItem_SSNA>(),
              SampleAttr("MSCF", "ON") + SampleAttr("SFNA", "MIRTNAME-0123456") + SampleAttr("SSNA", "PLOVERNA"));
}

}  // namespace
