/*
 * Lets code that keeps something derived from the settings find out whether it may be out of date.
 * An override here adds one to changes_ and then hands the same arguments to CDeviceModelMgr,
 * whose result goes back unchanged. The count goes up before the work and whatever its outcome, so
 * a call that fails or alters nothing moves it too. A keeper notes GetChangeCount() when it builds
 * its copy and compares later: a copy made at 7 holds while the count reads 7 and is rebuilt at 8.
 */
#include "docevents/eventsettings.h"

namespace Kwpf {

void CDocEventSettings::SetCoreHelperPS(IPrintCoreHelperPS* helper) {
    ++changes_;
    // The base class is named in the call because the method is virtual: without CDeviceModelMgr::
    // it would call itself without end. The same goes for the overrides below.
    CDeviceModelMgr::SetCoreHelperPS(helper);
}

void CDocEventSettings::SetCoreHelperUni(IPrintCoreHelperUni* helper) {
    ++changes_;
    CDeviceModelMgr::SetCoreHelperUni(helper);
}

void CDocEventSettings::SetDeviceDescription(CDeviceDescription_PlugIn* description) {
    ++changes_;
    CDeviceModelMgr::SetDeviceDescription(description);
}

void CDocEventSettings::SetPublicDevmode(DEVMODEW* devmode) {
    // The pointer is not compared with an earlier one, since the same DEVMODE can come back with
    // other contents. A field written straight into the structure, with no call here, leaves the
    // count as it was.
    ++changes_;
    CDeviceModelMgr::SetPublicDevmode(devmode);
}

void CDocEventSettings::SetOemDevmode(void* privatePart) {
    ++changes_;
    CDeviceModelMgr::SetOemDevmode(privatePart);
}

HRESULT CDocEventSettings::Init(BYTE mode) {
    // If base-class code calls one of these virtual setters, it lands in the override again, so
    // one outside call can add more than one. Compare counts for equality and read nothing into
    // their difference.
    ++changes_;
    return CDeviceModelMgr::Init(mode);
}

HRESULT CDocEventSettings::ReInit(BYTE mode) {
    ++changes_;
    return CDeviceModelMgr::ReInit(mode);
}

HRESULT CDocEventSettings::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* result) {
    // The batch adds one for the call itself, however many pairs it holds, and does so even when
    // count is 0.
    ++changes_;
    return CDeviceModelMgr::SetOptions(devmode, size, resolveConflicts, pairs, count, written, result);
}

HRESULT CDocEventSettings::ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) {
    ++changes_;
    return CDeviceModelMgr::ApplyOptionUpdate(feature, data, size);
}

HRESULT CDocEventSettings::SetOptionW(const std::string& feature, const std::u16string& option) {
    ++changes_;
    return CDeviceModelMgr::SetOptionW(feature, option);
}

HRESULT CDocEventSettings::SetOptionInt(const std::string& feature, int value) {
    ++changes_;
    return CDeviceModelMgr::SetOptionInt(feature, value);
}

HRESULT CDocEventSettings::SetOptionString(const std::string& feature, const std::string& option) {
    ++changes_;
    return CDeviceModelMgr::SetOptionString(feature, option);
}

HRESULT CDocEventSettings::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
    ++changes_;
    return CDeviceModelMgr::SetOptionPair(pair, result);
}

HRESULT CDocEventSettings::SetOption(PCSTR feature, PCSTR option, DWORD* result) {
    ++changes_;
    return CDeviceModelMgr::SetOption(feature, option, result);
}

HRESULT CDocEventSettings::RestoreOptions(const COptionSnapshot* snapshot) {
    ++changes_;
    return CDeviceModelMgr::RestoreOptions(snapshot);
}

void CDocEventSettings::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) {
    ++changes_;
    CDeviceModelMgr::LoadSettings(printer, kind, markLoaded, reset);
}

void CDocEventSettings::SetPrinterHandle(HANDLE printer) {
    ++changes_;
    CDeviceModelMgr::SetPrinterHandle(printer);
}

HRESULT CDocEventSettings::SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) {
    ++changes_;
    return CDeviceModelMgr::SetFontSubstitution(trueTypeFace, deviceFont);
}

HRESULT CDocEventSettings::DdmSetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG value) {
    ++changes_;
    return CDeviceModelMgr::DdmSetItemNumber(devmode, size, item, value);
}

HRESULT CDocEventSettings::DdmSetItemText(DEVMODEW* devmode, DWORD size, DWORD item, PCSTR text, DWORD length) {
    ++changes_;
    return CDeviceModelMgr::DdmSetItemText(devmode, size, item, text, length);
}

HRESULT CDocEventSettings::DdmSetItemRecord(DWORD item, const tagLOGFONTW& record) {
    ++changes_;
    return CDeviceModelMgr::DdmSetItemRecord(item, record);
}

HRESULT CDocEventSettings::DdmSetItemShortRecord(DWORD item, const tagLOGFONTA& record) {
    ++changes_;
    return CDeviceModelMgr::DdmSetItemShortRecord(item, record);
}

bool CDocEventSettings::ValidateSettings() {
    // Counted as a possible change although the name suggests a mere check, so validating the
    // settings also makes a kept copy out of date.
    ++changes_;
    return CDeviceModelMgr::ValidateSettings();
}

void CDocEventSettings::SetPublicPaperSize(SHORT paperSize, DWORD paperSizeFlag) {
    ++changes_;
    CDeviceModelMgr::SetPublicPaperSize(paperSize, paperSizeFlag);
}

bool CDocEventSettings::ResolveConstraints(CFinalSolutionsInfo* solutions) {
    ++changes_;
    return CDeviceModelMgr::ResolveConstraints(solutions);
}

bool CDocEventSettings::ApplySolutions(const CFinalSolutionsInfo* solutions) {
    ++changes_;
    return CDeviceModelMgr::ApplySolutions(solutions);
}

void CDocEventSettings::ResetFeaturesForEvent(DWORD kind, bool reset) {
    ++changes_;
    CDeviceModelMgr::ResetFeaturesForEvent(kind, reset);
}

void CDocEventSettings::ResetAfterLoad(DWORD kind, bool reset) {
    ++changes_;
    CDeviceModelMgr::ResetAfterLoad(kind, reset);
}

void CDocEventSettings::ResetAllCustomized() {
    ++changes_;
    CDeviceModelMgr::ResetAllCustomized();
}

void CDocEventSettings::ResetTemporaryFeatures() {
    ++changes_;
    CDeviceModelMgr::ResetTemporaryFeatures();
}

void CDocEventSettings::ResetIfCustomized(PCSTR feature) {
    ++changes_;
    CDeviceModelMgr::ResetIfCustomized(feature);
}

void CDocEventSettings::ResetToDefault(PCSTR feature) {
    ++changes_;
    CDeviceModelMgr::ResetToDefault(feature);
}

}  // namespace Kwpf
