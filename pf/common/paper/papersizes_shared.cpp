#include "paper/papersizes_shared.h"

#include <cstring>

#include "description/resourceaccess.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {
namespace PaperSizes {

bool GetPaperSizeOptions(IDeviceModelMgr* manager, DWORD listFlags, std::vector<PCSTR>& options) {
    options.clear();
    PCSTR* list = nullptr;
    DWORD count = 0;
    if (!manager || FAILED(manager->GetOptionArray(kPaperSize, &list, &count, listFlags))) {
        return false;
    }
    for (DWORD i = 0; list && i < count; ++i) {
        if (list[i]) {
            options.push_back(list[i]);
        }
    }
    return true;
}

bool GetPaperDimension(IDeviceModelMgr* manager, PCSTR option, int32_t& width, int32_t& length) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!manager || FAILED(manager->GetOptionAttribute(kPaperSize, option, "PaperDimension", &type, &data, &size)) ||
        !data || size < 2 * sizeof(int32_t)) {
        return false;
    }
    std::memcpy(&width, data, sizeof(int32_t));
    std::memcpy(&length, data + sizeof(int32_t), sizeof(int32_t));
    return true;
}

bool AppendFormsWithinLimits(IDeviceModelMgr* manager, DWORD listFlags, std::vector<PCSTR>& options) {
    std::vector<PCSTR> forms;
    CustomSizeLimits limits;
    if (!GetPaperSizeOptions(manager, listFlags, forms) || !ReadCustomSizeLimits(manager, limits)) {
        return false;
    }
    for (PCSTR form : forms) {
        PaperSizeEntry size;
        if (GetPaperDimension(manager, form, size.width, size.length) && limits.Contains(size)) {
            options.push_back(form);
        }
    }
    return true;
}

HRESULT AskPaperSize(IDeviceModelMgr* manager, PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                     DWORD* length) {
    if (!manager) {
        return E_FAIL;
    }
    const char* asked = Same(keyword, "DisplayName") ? "DisplayNameBase" : keyword;
    return manager->GetOptionAttribute(kPaperSize, option, asked, type, value, length);
}

bool EvaluateMacro(IDeviceModelMgr* manager, const std::string& macro, const std::string& feature,
                   std::vector<std::string>& options) {
    ConstraintMacroEvaluator evaluator = GetConstraintMacroEvaluator();
    return evaluator && evaluator(manager ? manager->GetDeviceDescription() : nullptr, manager, macro, feature, options);
}

bool LoadDefaultString(IDeviceModelMgr* manager, UINT id, std::u16string& text) {
    CDeviceDescription_PlugIn* description = manager ? manager->GetDeviceDescription() : nullptr;
    if (!description) {
        return false;
    }
    CResourceHandler resources(description->GetBaseFolder());
    return resources.LoadDefaultString(description, id, text);
}

HRESULT Answer(const void* data, DWORD size, DWORD answerType, bool writeType, DWORD* type, const BYTE** value,
               DWORD* length) {
    if (!value || !length) {
        return E_INVALIDARG;
    }
    if (writeType && type) {
        *type = answerType;
    }
    *value = static_cast<const BYTE*>(data);
    *length = size;
    return S_OK;
}

bool StartsWith(PCSTR text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool Same(PCSTR text, const char* other) { return text && std::strcmp(text, other) == 0; }

}  // namespace PaperSizes
}  // namespace Kwpf
