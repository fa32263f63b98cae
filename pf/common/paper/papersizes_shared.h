// What the features whose options are taken from "PaperSize" share: PaperSize's option lists
// and attributes asked through the manager, the description's default strings, attribute
// answers and the custom-size test of a paper.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "paper/papersize.h"

namespace Kwpf {

class IDeviceModelMgr;

namespace PaperSizes {

inline constexpr const char* kPaperSize = "PaperSize";
inline constexpr const char* kSameAsPaperSize = "SameAsPaperSize";
inline constexpr const char* kNotDefined = "NotDefined";
inline constexpr const char* kSpecifySize = "SpecifySize";

// Fixed sizes, the custom size and both kinds of user form, filtered by PaperSize's macro.
inline constexpr DWORD kAllPaperSizes = kPaperListFixed | kPaperListCustom | kPaperListCommonForms | kPaperListLocalForms;

// PaperSize's options for the list flags, copied (the keyword pointers stay PaperSize's and
// are valid until its user forms are rebuilt); false when the list cannot be had.
bool GetPaperSizeOptions(IDeviceModelMgr* manager, DWORD listFlags, std::vector<PCSTR>& options);

// Appends the options of PaperSize's list (flags) whose "PaperDimension" lies within the
// custom-size limits; an option whose dimension cannot be read is skipped. False when the list
// or the limits cannot be had (nothing appended then).
bool AppendFormsWithinLimits(IDeviceModelMgr* manager, DWORD listFlags, std::vector<PCSTR>& options);

// PaperSize's attribute of an option; "DisplayName" is asked as "DisplayNameBase".
HRESULT AskPaperSize(IDeviceModelMgr* manager, PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                     DWORD* length);

// "PaperDimension" of a PaperSize option (micrometres).
bool GetPaperDimension(IDeviceModelMgr* manager, PCSTR option, int32_t& width, int32_t& length);

// Evaluates a constraint macro through the features' evaluator.
bool EvaluateMacro(IDeviceModelMgr* manager, const std::string& macro, const std::string& feature,
                   std::vector<std::string>& options);

// A string of the description's default string library; false when it cannot be loaded.
bool LoadDefaultString(IDeviceModelMgr* manager, UINT id, std::u16string& text);

// Hands out an answer owned by the caller's feature; the type is written only when `type` is
// given as non-null and `writeType` is set.
HRESULT Answer(const void* data, DWORD size, DWORD answerType, bool writeType, DWORD* type, const BYTE** value,
               DWORD* length);

bool StartsWith(PCSTR text, const char* prefix);
bool Same(PCSTR text, const char* other);

}  // namespace PaperSizes
}  // namespace Kwpf
