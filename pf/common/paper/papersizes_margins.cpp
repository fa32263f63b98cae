#include "paper/papersizes_margins.h"

#include <cstring>

#include "base/localetext.h"
#include "base/strutil.h"
#include "model/devicemodel.h"
#include "model/devicemodelmgr.h"
#include "paper/papersizes_shared.h"

namespace Kwpf {

using namespace PaperSizes;

namespace {

constexpr UINT kNotDefinedNameId = 35409;
constexpr DWORD kCommonFormCodeBase = 20000;
constexpr const char* kFirstEntry = "MarginsEntry1_PaperSize";

// The first "*DdmMap:" value of a PaperSize option as text; false when it has none.
bool DdmMapText(IDeviceModelMgr* manager, PCSTR option, std::string& text) {
    std::vector<std::string> values;
    if (!manager || FAILED(manager->GetOptionAttributeList(kPaperSize, option, "*DdmMap:", values)) ||
        values.empty()) {
        return false;
    }
    text = values.front();
    return true;
}

DWORD FormCodeOf(IDeviceModelMgr* manager, PCSTR option) {
    std::u16string name;
    if (!manager || !manager->GetOptionDisplayNameW(kPaperSize, option, name)) {
        return 0;
    }
    return CommonFormCode(name);
}

}  // namespace

DWORD CommonFormCode(const std::u16string& displayName) {
    const size_t bracket = displayName.rfind(u'(');
    if (bracket == std::u16string::npos || bracket == 0) {
        return 0;
    }
    // The name with its blank, and one zero character, two bytes per character.
    std::vector<BYTE> bytes;
    for (size_t i = 0; i <= bracket; ++i) {
        const char16_t c = i < bracket ? displayName[i] : u'\0';
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    const DWORD crc = CalcCrc16(bytes.data(), static_cast<unsigned>(bytes.size()));
    return crc < kCommonFormCodeBase ? crc + kCommonFormCodeBase : crc;
}

CFeature_MarginsPaperSize::CFeature_MarginsPaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                     PCSTR name, const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PaperSize_Common(manager, container, name, node, needOptionUpdate) {}

bool CFeature_MarginsPaperSize::FixedSizes(std::vector<PCSTR>& options) {
    if (!GetPaperSizeOptions(Manager(), kPaperListFixed | kPaperListNoMacroFilter, options)) {
        return false;
    }
    ResolveOptionMacro(GetName(), options);
    return true;
}

HRESULT CFeature_MarginsPaperSize::GetOptionArray(PCSTR** options, DWORD* count, DWORD) {
    if (!options || !count) {
        return E_INVALIDARG;
    }
    options_.clear();
    if (!FixedSizes(options_) || !AppendFormsWithinLimits(Manager(), kPaperListCommonForms, options_)) {
        options_.clear();
        return E_FAIL;
    }
    options_.insert(options_.begin(), kNotDefined);
    *options = options_.data();
    *count = static_cast<DWORD>(options_.size());
    return S_OK;
}

HRESULT CFeature_MarginsPaperSize::GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                                                      DWORD* length) {
    if (Same(option, kNotDefined) && Same(keyword, "DisplayName")) {
        if (notDefinedName_.empty()) {
            LoadDefaultString(Manager(), kNotDefinedNameId, notDefinedName_);
        }
        if (notDefinedName_.empty()) {
            return E_FAIL;
        }
        return Answer(notDefinedName_.c_str(), static_cast<DWORD>(notDefinedName_.size() * 2), kAttrUnicode, true,
                      type, value, length);
    }
    return AskPaperSize(Manager(), option, keyword, type, value, length);
}

HRESULT CFeature_MarginsPaperSize::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                           DWORD* length) {
    if (Same(keyword, "DefaultOption") && !Same(GetName(), kFirstEntry)) {
        return Answer(kNotDefined, static_cast<DWORD>(std::strlen(kNotDefined) + 1), kAttrAscii, true, type, value,
                      length);
    }
    return CFeature_PaperSize_Common::GetFeatureAttributeImpl(keyword, type, value, length);
}

bool CFeature_MarginsPaperSize::CodeText(PCSTR option, std::string& code) {
    if (!option) {
        return false;
    }
    if (Same(option, kNotDefined)) {
        code = '0';
        return true;
    }
    std::vector<PCSTR> fixed;
    if (FixedSizes(fixed)) {
        for (PCSTR candidate : fixed) {
            if (std::strcmp(candidate, option) == 0) {
                // A fixed size without a paper number has no code: storing 0 would silently
                // read back as "NotDefined".
                std::string map;
                if (!DdmMapText(Manager(), option, map)) {
                    return false;
                }
                code = IntToStringA(StringToLongA(map));
                return true;
            }
        }
    }
    code = std::to_string(FormCodeOf(Manager(), option));
    return true;
}

HRESULT CFeature_MarginsPaperSize::SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                  DWORD* result) {
    if (!pairs || count == 0) {
        return E_INVALIDARG;
    }
    std::string code;
    if (!CodeText(pairs[0].pszOption, code)) {
        return E_FAIL;
    }
    CDeviceModel* plugIn = Model(kModelPlugIn);
    if (!plugIn) {
        return E_FAIL;
    }
    std::vector<PRINT_FEATURE_OPTION> coded(pairs, pairs + count);
    coded[0].pszFeature = GetName();
    coded[0].pszOption = code.c_str();
    return plugIn->SetOptions(devmode, size, resolveConflicts, coded.data(), count, written, result);
}

HRESULT CFeature_MarginsPaperSize::SetOptionImpl(PCSTR option, DWORD* result) {
    std::string code;
    if (!CodeText(option, code)) {
        return E_FAIL;
    }
    return CFeature_PaperSize_Common::SetOptionImpl(code.c_str(), result);
}

HRESULT CFeature_MarginsPaperSize::GetOptionImpl(PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    current_ = kNotDefined;
    *option = current_.c_str();
    PCSTR stored = nullptr;
    const HRESULT hr = CFeature_PaperSize_Common::GetOptionImpl(&stored);
    if (FAILED(hr)) {
        return hr;
    }
    uint32_t code = 0;
    // A stored text that is no decimal number reads as "NotDefined".
    if (!stored || !ParseUnsignedDecimalA(stored, &code) || code == 0) {
        return hr;
    }
    if (code < kCommonFormCodeBase) {
        std::vector<PCSTR> fixed;
        if (GetPaperSizeOptions(Manager(), kPaperListFixed | kPaperListNoMacroFilter, fixed)) {
            const int32_t wanted = StringToLongA(stored);
            for (PCSTR candidate : fixed) {
                std::string map;
                if (DdmMapText(Manager(), candidate, map) && StringToLongA(map) == wanted) {
                    current_ = candidate;
                    break;
                }
            }
        }
    } else {
        std::vector<PCSTR> forms;
        if (AppendFormsWithinLimits(Manager(), kPaperListCommonForms, forms)) {
            for (PCSTR candidate : forms) {
                if (FormCodeOf(Manager(), candidate) == code) {
                    current_ = candidate;
                    break;
                }
            }
        }
    }
    *option = current_.c_str();
    return hr;
}

}  // namespace Kwpf
