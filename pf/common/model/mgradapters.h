// Small adapters that let the layout index, the character check, the debug log's settings
// dump and the security-watermark block read through a device model manager. Each one only
// borrows the manager, which must outlive it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "base/debuglog.h"
#include "description/layoutindex.h"
#include "model/charcheck.h"
#include "model/devicemodelmgr.h"
#include "settings/secwatermark.h"

namespace Kwpf {

// The current option of a feature, for the layout interpreters' "*Switch:" blocks.
class CMgrCurrentOptionSource : public ICurrentOptionSource {
public:
    explicit CMgrCurrentOptionSource(IDeviceModelMgr* manager) : manager_(manager) {}
    HRESULT GetOptionString(const std::string& feature, std::string& option) override;

private:
    IDeviceModelMgr* manager_;
};

// The current option and the attribute lists the device's character check reads.
class CMgrCharCheckSource : public ICharCheckSource {
public:
    explicit CMgrCharCheckSource(IDeviceModelMgr* manager) : manager_(manager) {}
    HRESULT GetOptionString(const std::string& feature, std::string& option) override;
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override;
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override;

private:
    IDeviceModelMgr* manager_;
};

// The current options and typed feature attributes of the private-settings dump.
class CMgrDevmodeDumpSource : public IDevmodeDumpSource {
public:
    explicit CMgrDevmodeDumpSource(IDeviceModelMgr* manager) : manager_(manager) {}
    HRESULT GetOption(const std::string& feature, std::string& option) override;
    HRESULT GetFeatureAttribute(const std::string& feature, const std::string& attribute, DWORD& type,
                                const void*& data, DWORD& size) override;

private:
    IDeviceModelMgr* manager_;
};

// The text of a setting (such as "DocPropFileName") for the security-watermark block.
class CMgrQrzSettingSource : public IQrzSettingSource {
public:
    explicit CMgrQrzSettingSource(IDeviceModelMgr* manager) : manager_(manager) {}
    HRESULT GetOptionW(const char* name, std::u16string& text) override;

private:
    IDeviceModelMgr* manager_;
};

}  // namespace Kwpf
