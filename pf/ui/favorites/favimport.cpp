// The editor's import and export buttons: the file dialogs, the proposed file name, and what
// happens to an imported entry before it joins the working copy.
#include "favorites/favimport.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/ctlfiledlg.h"
#include "controls/layoutread.h"
#include "favorites/faveditor.h"
#include "favorites/favoritefile.h"
#include "favorites/favoritestore.h"
#include "model/datamgr.h"
#include "model/defaultfolder.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"
#include "watermark/wminfo.h"

namespace Kwpf {

namespace {

// The messages keep a reference to the feature name they show: it must outlive them.
const std::string kFavoritesFeature = "Favorites";
constexpr DWORD kExportFlags = 0x802;  // OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST
constexpr DWORD kImportFlags = 0x1804;  // OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST
constexpr UINT kWrongFileCaption = 4093;
constexpr UINT kWrongFileText = 4094;
constexpr UINT kExportFailedCaption = 48010;
constexpr UINT kExportFailedText = 61500;
// A file too large to be a saved setting (caption, text with the file name).
constexpr UINT kTooLargeCaption = 48010;
constexpr UINT kTooLargeText = 61506;
// A file whose saved setting bears a built-in entry's name (caption, text with the name).
constexpr UINT kBuiltInNameCaption = 48010;
constexpr UINT kBuiltInNameText = 61508;
// A watermark picture that is not a file of this computer's drives (caption, text with the name).
constexpr UINT kBitmapRefusedCaption = 48010;
constexpr UINT kBitmapRefusedText = 61507;
constexpr UINT kTitleSuffixFileButton = 4;
const char kForbiddenInFileName[] = "\\/:,;*?\"<>|";
const char16_t kExportExtension[] = u"qsv";

std::u16string DisplayName(IDataMgr* dataMgr, const std::string& feature) {
    std::u16string name;
    if (!dataMgr->GetFeatureDisplayNameW(feature, name)) name.clear();
    return name;
}

// The file type and its pattern, and the folder, shared by both dialogs.
void FileDialogSetup(IDataMgr* dataMgr, std::u16string& type, std::u16string& pattern, std::u16string& folder) {
    pattern = DisplayName(dataMgr, "FavoriteFileFilter");
    type = DisplayName(dataMgr, "FavoriteFileType");
    const size_t at = type.find(u"%s");
    if (at != std::u16string::npos) type.replace(at, 2, pattern);
    IDeviceModelMgr* model = dataMgr->GetDeviceModelMgr();
    CDefaultFolder defaults(model ? model->GetDeviceDescription() : nullptr, kFolderStringSavedSettings);
    folder = defaults.GetFolderPath();
}

FavoriteCacheEntry* Selected(CFavoriteDataCache* cache) {
    auto& entries = cache->GetEntries();
    return cache->GetSelection() < entries.size() ? entries[cache->GetSelection()] : nullptr;
}

}  // namespace

// ---- The imported entry ------------------------------------------------------------------------

bool CFavoriteFromFile::ReadValue(const std::string& feature, std::u16string& value) {
    value.clear();
    if (!m_entry) return false;
    auto it = m_entry->values.find(feature);
    if (it == m_entry->values.end()) return false;
    value = it->second;
    return true;
}

bool CFavoriteFromFile::DeleteEntry(const std::string& feature) {
    if (m_entry) m_entry->values.erase(feature);
    return true;
}

bool LeaveOutForeignWatermarkBitmap(IDataMgr* dataMgr, HWND parent, FavoriteCacheEntry& entry) {
    // The file may come from anywhere: a watermark picture it names on another computer, or by
    // a path relative to wherever the driver happens to stand, is not taken.
    auto bitmap = entry.values.find("wmBitmap");
    if (bitmap == entry.values.end() || bitmap->second.empty() || IsWatermarkBitmapPathAllowed(bitmap->second)) {
        return false;
    }
    LogRefusedWatermarkBitmap(bitmap->second, "imported saved setting");
    entry.values.erase(bitmap);
    if (parent) {
        CCstMessage_10(dataMgr, StringSectionOf(dataMgr), parent, entry.displayName)
            .ShowFor(kBitmapRefusedCaption, kBitmapRefusedText);
    }
    return true;
}

ImportCheckResult CheckImportedFavorite(IDataMgr* dataMgr, HWND parent, FavoriteCacheEntry& entry) {
    ImportCheckResult result;
    CUICmd_Favorite store(dataMgr);
    FeatureList features = store.GetSharedState();
    store.FilterHeaderFooterFeatures(features);
    std::vector<std::pair<std::string, std::string>> remembered;
    for (const std::string& feature : features) {
        auto it = entry.values.find(feature);
        const std::u16string value = it != entry.values.end() ? it->second : store.GetDefaultValue(feature);
        const std::string value8 = WStringToUtf8(value);
        if (!IsChangeAllowedByCustomization(dataMgr, feature, value8)) {
            result.refused = true;
            continue;
        }
        std::string current;
        if (FAILED(dataMgr->GetOptionString(feature, current))) current.clear();
        if (value8 != current) {
            remembered.emplace_back(feature, current);
            dataMgr->SetOptionW(feature, value);
        }
    }
    CFinalSolutionsInfo solutions;
    if (!dataMgr->ResolveWithLayoutRules(0, 0, "DocProp", "OPEN", solutions)) solutions = CFinalSolutionsInfo();
    CFavoriteFromFile fromFile(&entry);
    std::vector<std::string> removed;
    bool report = false;
    store.ApplyHeaderFooterValues(&fromFile, solutions, removed, report);
    for (auto it = remembered.rbegin(); it != remembered.rend(); ++it) dataMgr->SetOptionString(it->first, it->second);
    std::vector<CstKindRecord> changes;
    for (const CstKindRecord& record : solutions.GetSolutions()) {
        if (IsCheckedFavoriteKey(record.feature)) changes.push_back(record);
    }
    if (!changes.empty()) report = true;
    const std::u16string section = StringSectionOf(dataMgr);
    if (result.refused) {
        // The entry keeps the file's values: loading it later refuses a locked value again.
        if (parent) CCstMessage_112(dataMgr, section, parent).Show();
        return result;
    }
    if (!report) return result;
    result.reported = true;
    if (parent) CCstMessage_61(dataMgr, section, parent, kFavoritesFeature, entry.displayName).ConfirmSettings(changes);
    for (const std::string& feature : removed) fromFile.DeleteEntry(feature);
    for (const CstKindRecord& record : solutions.GetSolutions()) {
        const std::u16string value = Utf8ToWString(record.value);
        auto it = entry.values.find(record.feature);
        if (it != entry.values.end()) {
            entry.values.erase(it);
            if (!store.IsDefaultValue(record.feature, value)) entry.values[record.feature] = value;
        } else if (record.feature != "DocProp") {
            entry.values[record.feature] = value;
        }
    }
    return result;
}

// ---- Import ------------------------------------------------------------------------------------

CButton_FavoriteFileRead::CButton_FavoriteFileRead(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                   const std::string& name, const std::string& dialogName,
                                                   CFavoriteDataCache* cache)
    : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_cache(cache) {
    SetTitleSuffixId(kTitleSuffixFileButton);
}

LRESULT CButton_FavoriteFileRead::OnCommand(CMsgInfo& msg) {
    if (msg.m_message != WM_COMMAND || HIWORD(msg.m_wParam) != BN_CLICKED || !m_cache) return 0;
    if (ImportFile()) {
        PostRefresh(msg);
        SetFocus(m_hWnd);
    }
    return 1;
}

void CButton_FavoriteFileRead::CheckImportedEntry(FavoriteCacheEntry& entry) {
    CheckImportedFavorite(m_dataMgr, m_hDlg, entry);
}

bool CButton_FavoriteFileRead::ImportFile() {
    std::u16string type, pattern, folder;
    FileDialogSetup(m_dataMgr, type, pattern, folder);
    CCommOpenFileDlg dialog(m_hWnd, m_dataMgr, kImportFlags, 1);
    dialog.AddFilter(type, pattern);
    dialog.SetInitialFolder(folder);
    dialog.SetTitle(DisplayName(m_dataMgr, "FavoriteFileReadTitle"));
    const std::u16string section = StringSectionOf(m_dataMgr);
    for (;;) {
        std::u16string chosenFolder, chosenName;
        if (!dialog.Show(chosenFolder, chosenName)) return true;
        const std::u16string path = !chosenFolder.empty() && !chosenName.empty() ? chosenFolder + chosenName : u"";
        CFavoriteINIFileInfo file(path, m_dataMgr);
        auto* entry = new (std::nothrow) FavoriteCacheEntry;
        // A file of another model, or one that cannot be read whole, adds nothing; nor does one
        // larger than a saved setting can be, which says so.
        if (!entry || path.empty() || !file.IsFileForThisModel() || !file.Read(*entry)) {
            delete entry;
            const bool tooLarge = file.IsTooLarge();
            CCstMessage_10(m_dataMgr, section, m_hDlg, chosenName)
                .ShowFor(tooLarge ? kTooLargeCaption : kWrongFileCaption, tooLarge ? kTooLargeText : kWrongFileText);
            continue;
        }
        // A built-in entry's name could neither be changed in the editor nor stored: the copy
        // would be lost at OK. The file is refused, and the user told why.
        if (m_cache->GetStore().IsDefaultName(entry->displayName)) {
            const std::u16string name = entry->displayName;
            delete entry;
            CCstMessage_10(m_dataMgr, section, m_hDlg, name).ShowFor(kBuiltInNameCaption, kBuiltInNameText);
            continue;
        }
        LeaveOutForeignWatermarkBitmap(m_dataMgr, m_hDlg, *entry);
        // A copy whose name is taken is added as the file has it and selected for renaming; the
        // rules see its values when it is loaded.
        if (!m_cache->Contains(entry->displayName)) {
            CheckImportedEntry(*entry);
            m_cache->AddEntry(entry);
            return true;
        }
        const std::u16string name = entry->displayName;
        m_cache->AddEntry(entry);
        CMsgInfo refresh(WM_DSP_REFRESH, 0, 0, m_hDlg);
        PostRefresh(refresh);
        CCstMessage_57(m_dataMgr, section, m_hDlg, kFavoritesFeature, name).Show();
        std::u16string libraries;
        DWORD id = 0;
        if (ReadLayout([&] { return m_dataMgr->GetResource("EDT_D048_FavoriteNameEdit", "Resource", libraries, id); })) {
            SetFocus(GetDlgItem(m_hDlg, static_cast<int>(id)));
        }
        return false;
    }
}

// ---- Export ------------------------------------------------------------------------------------

CButton_OpenFavoriteFileSave::CButton_OpenFavoriteFileSave(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name, const std::string& dialogName,
                                                           CFavoriteDataCache* cache)
    : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_cache(cache) {
    SetTitleSuffixId(kTitleSuffixFileButton);
}

LRESULT CButton_OpenFavoriteFileSave::OnCommand(CMsgInfo& msg) {
    if (msg.m_message != WM_COMMAND || HIWORD(msg.m_wParam) != BN_CLICKED || !m_cache) return 0;
    ExportFile();
    PostRefresh(msg);
    return 1;
}

std::u16string CButton_OpenFavoriteFileSave::CleanFileName(const std::u16string& name, const std::string& forbidden) {
    std::string text = WStringToUtf8(name);
    const size_t last = text.find_last_not_of(' ');
    if (last != std::string::npos) {
        text.erase(last + 1);
        text.erase(0, text.find_first_not_of(' '));
    }
    text.erase(std::remove_if(text.begin(), text.end(),
                              [&](char c) { return c != '\0' && forbidden.find(c) != std::string::npos; }),
               text.end());
    return Utf8ToWString(text);
}

void CButton_OpenFavoriteFileSave::ExportFile() {
    FavoriteCacheEntry* selected = Selected(m_cache);
    if (!selected) return;
    std::u16string type, pattern, folder;
    FileDialogSetup(m_dataMgr, type, pattern, folder);
    CCommSaveFileDlg dialog(m_hWnd, m_dataMgr, kExportFlags);
    dialog.AddFilter(type, pattern);
    dialog.SetInitialFolder(folder);
    dialog.SetTitle(DisplayName(m_dataMgr, "FavoriteFileSaveTitle"));
    dialog.SetDefaultExtension(kExportExtension);
    std::u16string name;
    if (FAILED(m_dataMgr->GetOptionW("FavoriteNameEdit", name))) name.clear();
    dialog.SetFileName(CleanFileName(name, kForbiddenInFileName));
    std::u16string chosenFolder, chosenName;
    if (!dialog.Show(chosenFolder, chosenName)) return;
    const std::u16string path = !chosenFolder.empty() && !chosenName.empty() ? chosenFolder + chosenName : u"";
    FavoriteCacheEntry entry;
    entry.storedName = name;
    entry.displayName = name;
    entry.comment = selected->comment;
    m_cache->LoadEntryValues(entry.values);
    CFavoriteINIFileInfo file(path, m_dataMgr);
    // The file is written whole or not at all; a failure is said rather than passed over.
    if (path.empty() || !file.Write(entry)) {
        CCstMessage_10(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg, chosenName)
            .ShowFor(kExportFailedCaption, kExportFailedText);
    }
}

}  // namespace Kwpf
