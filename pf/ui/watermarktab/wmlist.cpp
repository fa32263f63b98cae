// The watermark list.
#include "watermarktab/wmlist.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "dialogs/uicommands.h"
#include "model/datamgr.h"
#include "watermark/wmpredef.h"
#include "watermark/wmuserdef.h"

namespace Kwpf {

namespace {

// The font is the one byte-valued setting the editor shows: its default is a whole font record,
// set as bytes (its text form would end at the record's first zero byte).
constexpr char kFontSetting[] = "wmLogfont";

void ResetFontSetting(IDataMgr* dataMgr) {
    DWORD type = 0, size = 0;
    const BYTE* record = nullptr;
    if (FAILED(dataMgr->GetFeatureAttribute(kFontSetting, "DefaultOption", &type, &record, &size)) || !record ||
        size == 0) {
        return;
    }
    std::vector<BYTE> current(size);
    DWORD currentSize = size;
    if (SUCCEEDED(dataMgr->GetOptionValue(kFontSetting, current.data(), &currentSize)) && currentSize == size &&
        std::memcmp(current.data(), record, size) == 0) {
        return;
    }
    const std::vector<BYTE> copy(record, record + size);  // the answer may live in the model's cache
    dataMgr->ApplyOptionUpdate(kFontSetting, copy.data(), size);
}

}  // namespace

CWaterMarkList* CWaterMarkList::GetInstance(IDataMgr* dataMgr) {
    static std::map<std::u16string, std::unique_ptr<CWaterMarkList>> lists;
    std::unique_ptr<CWaterMarkList>& list = lists[WatermarkDescriptionKey(dataMgr)];
    if (!list) {
        list = std::make_unique<CWaterMarkList>(CWaterMarkPreDef::GetInstance(dataMgr),
                                                CWaterMarkUserDef::GetInstance(dataMgr));
    }
    return list.get();
}

bool CWaterMarkList::IsPredefined(const std::u16string& name) { return predefined_->Contains(name); }

bool CWaterMarkList::IsUserDefined(const std::u16string& name) { return user_->Contains(name); }

bool CWaterMarkList::Contains(const std::u16string& name) { return IsUserDefined(name) || IsPredefined(name); }

bool CWaterMarkList::IsCurrentChanged(IDataMgr* dataMgr) {
    std::u16string name;
    if (FAILED(dataMgr->GetOptionW("wmName", name)) || !IsUserDefined(name)) return false;
    return user_->DiffersFromSettings(dataMgr);
}

HRESULT CWaterMarkList::CommitCurrent(IDataMgr* dataMgr, bool revert) {
    std::u16string name;
    if (FAILED(dataMgr->GetOptionW("wmName", name)) || !IsUserDefined(name)) return E_FAIL;
    return user_->SyncCurrent(dataMgr, revert);
}

HRESULT CWaterMarkList::Select(IDataMgr* dataMgr, const std::u16string& name) {
    ResetEditorSettings(dataMgr);
    if (name.empty()) return S_OK;
    if (SUCCEEDED(predefined_->LoadIntoSettings(dataMgr, name))) return S_OK;
    if (SUCCEEDED(user_->LoadIntoSettings(dataMgr, name))) return S_OK;
    return E_FAIL;
}

HRESULT CWaterMarkList::DeleteUser(IDataMgr* dataMgr, const std::u16string& name) {
    if (name.empty() || !IsUserDefined(name)) return E_FAIL;
    if (FAILED(user_->Delete(name))) return E_FAIL;
    Select(dataMgr, std::u16string());
    return S_OK;
}

HRESULT CWaterMarkList::DeleteAllUser(IDataMgr* dataMgr) {
    if (FAILED(user_->DeleteAll())) return E_FAIL;
    Select(dataMgr, std::u16string());
    return S_OK;
}

HRESULT CWaterMarkList::SaveAsUser(IDataMgr* dataMgr, const std::u16string& name) {
    if (name.empty() || IsPredefined(name)) return E_FAIL;
    return user_->SaveFromSettings(dataMgr, name);
}

size_t CWaterMarkList::GetCapacity(IDataMgr* dataMgr) {
    return predefined_->GetCapacity() + GetUserCapacity(dataMgr);
}

size_t CWaterMarkList::GetUserCapacity(IDataMgr* dataMgr) { return user_->GetCapacity(dataMgr); }

size_t CWaterMarkList::GetCount() { return predefined_->GetCount() + user_->GetCount(); }

HRESULT CWaterMarkList::GetNames(std::vector<std::u16string>& names) {
    names.clear();
    if (FAILED(user_->GetNames(names))) return E_FAIL;
    const std::vector<std::u16string>& predefined = predefined_->GetNames();
    names.insert(names.begin(), predefined.begin(), predefined.end());
    return S_OK;
}

void CWaterMarkList::ResetEditorSettings(IDataMgr* dataMgr) {
    // The editor's settings are those its page shows: the page's restore-defaults command sets
    // each one that differs from its description default back to it. That command writes text
    // values, which end the font record at its first zero byte, so the font is then set again
    // as the whole record.
    CUICmd_Default(dataMgr, 1, kWatermarkEditorNode).Execute();
    ResetFontSetting(dataMgr);
}

}  // namespace Kwpf
