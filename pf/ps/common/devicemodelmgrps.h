// The device model manager of the rendering plug-in: the framework's manager bound to the
// printer's description and the PostScript core, plus the two maps that carry settings of the
// description to the core's PPD features ("*PrintFeatureMap:") and PPD paper keywords back to
// the description's paper sizes ("*PPDKeywordMap:").
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "model/devicemodelmgr.h"

namespace Kwpf {

// The PPD order of a feature: the feature code of a PostScript job is written in that order.
inline constexpr char kOrderDependencyKeyword[] = "*OrderDependency:";

class CDeviceModelMgrPS : public CDeviceModelMgr {
public:
    // Binds, initialises and stores the print-time settings, then reads the print-feature map. A printer
    // whose description cannot be loaded leaves the manager uninitialised (IsInitialised false).
    // Each feature's PPD order, which every document asks, is found with the feature table.
    CDeviceModelMgrPS(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode, void* privateDevmode);
    ~CDeviceModelMgrPS() override;

    HRESULT GetOptionString(const std::string& feature, std::string& option) override;
    HANDLE GetPrinterHandle() override;
    // Everything that may give a setting another value counts a change (the DEVMODE's own bytes
    // excepted, which a reader compares itself), so that a reader keeping what it read knows
    // when to read again.
    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
    void SetPublicDevmode(DEVMODEW* devmode) override;
    void SetOemDevmode(void* privatePart) override;
    HRESULT Init(BYTE mode) override;
    HRESULT ReInit(BYTE mode) override;
    HRESULT SetOption(PCSTR feature, PCSTR option, DWORD* result) override;
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* result) override;
    HRESULT ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) override;
    HRESULT RestoreOptions(const COptionSnapshot* snapshot) override;
    void LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) override;
    virtual DWORD GetChangeCount() const { return changes_; }
    bool ValidateSettings() override;
    // Carries every mapped feature's current option to the core; E_FAIL at the first that
    // cannot be carried, else 0.
    virtual HRESULT SyncMappedFeatures();
    bool ApplySolutions(const CFinalSolutionsInfo* solutions) override;

    // Sets the description feature and, when it is mapped, the core's feature too.
    HRESULT SetMappedOption(const std::string& feature, const std::string& value);

    const std::map<std::string, std::string>& GetPrintFeatureMap() const { return printFeatureMap_; }
    // Read at its first use (the paper sizes' options include the user's forms).
    const std::map<std::string, std::string>& GetPaperKeywordMap();

private:
    void ReadMaps();

    HANDLE printerPS_;
    DWORD changes_ = 0;
    std::map<std::string, std::string> printFeatureMap_;  // description feature -> core feature
    std::map<std::string, std::string> paperKeywordMap_;  // PPD paper keyword -> "PaperSize" option
    bool paperKeywordMapRead_ = false;
};

}  // namespace Kwpf
