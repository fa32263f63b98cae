// Shared set-up for the device plug-in's tests: a private driver store, a simulated network and
// the family's factory.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qmt/deviceinfo.h"
#include "qmt/vcmi.h"
#include "tobin2.h"

namespace DevplugTest {

inline constexpr const char* kBrenmoorM120 = "1.3.6.1.4.1.32473.1.11.93.1.37.20.1#QMT150";
inline constexpr const char* kCorvalisM150 = "1.3.6.1.4.1.32473.1.11.93.1.35.31.4#QMT150";
inline constexpr const char* kAddress = "192.0.2.10";

// Exposes the option base's pending values to the tests.
class OptionPeer : public CTobin2Option {
public:
    using CTobin2Option::CTobin2Option;
    int nupNumber() const { return m_nupNumber; }
    int inputTray() const { return m_inputTray; }
    int duplex() const { return m_duplex; }
    bool hasDeviceInfo() const { return m_hasDeviceInfo; }
    uint32_t flags() const { return m_optionBlock.flags; }
};

class DevplugTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("kwpf-devplug-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        QmtDriverStore::SetRoot(root_.string());
        QmtNet::ForgetDevices();
    }
    void TearDown() override {
        if (option_) option_->destroy();
        if (device_) device_->destroy();
        QmtNet::ForgetDevices();
        QmtDriverStore::SetRoot("");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // A device at kAddress with the given management answers, and its option object.
    OptionPeer& MakeOption(const std::string& answers, const char* productId = kCorvalisM150) {
        EXPECT_EQ(QmtNet::RegisterDevice(kAddress, answers.c_str()), QMT_OK);
        IPmdDevice* device = nullptr;
        EXPECT_EQ(factory_.create_device_object(productId, &device), QMT_OK);
        device_ = static_cast<CTobin2Device*>(device);
        EXPECT_EQ(device_->initialize(kAddress), QMT_OK);
        option_ = new OptionPeer(device_);
        return *option_;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path root_;
    CTobin2Factory factory_;
    CTobin2Device* device_ = nullptr;
    OptionPeer* option_ = nullptr;
};

// Answers of a device with a fax unit, four trays and both tray modules.
inline const char* kFullDevice =
    "index 104 2\nindex 135 2\nindex 107 2\nindex 141 3\n"
    "detail 1.1.1 2\ndetail 1.1.2 2\ndetail 1.1.5 6\ndetail 1.1.6 3\ndetail 104.1.1 1\n"
    "input-trays 4\nfax-line-switching 1\nfax-g4 1\n";

// Answers of a plain device: no fax, no tray modules, two trays.
inline const char* kPlainDevice = "detail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\ninput-trays 2\n";

}  // namespace DevplugTest
