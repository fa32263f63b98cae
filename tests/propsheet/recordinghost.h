// Host information for tabs made directly by the display factory over a test printer: the core's
// property-sheet callback is the test's, and records what the tabs hand to the library.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "uihost/uiinfo.h"

namespace KwSheetTest {

class RecordingHost : public Kwpf::CSystemUIInfo {
public:
    // sheetKind 1 printing preferences, 2 printer properties; without permission the flags of
    // the core's parameter say so.
    RecordingHost(HANDLE printer, const std::u16string& printerName, int sheetKind, bool mayChange)
        : CSystemUIInfo(nullptr, nullptr, nullptr, sheetKind), name_(printerName) {
        param_.cbSize = sizeof param_;
        param_.hPrinter = printer;
        param_.pPrinterName = name_.data();
        param_.dwFlags = mayChange ? 0 : (sheetKind == 2 ? DPS_NOPERMISSION : DM_NOPERMISSION);
        m_printer = printer;
        m_printerName = printerName;
        UpdateHost(this, &param_, &Callback);
    }

    // Stands in for the classification of the program that opened the sheet (3: an
    // application's document properties, 1: the user's own preferences).
    void KeepOpenContext(int context) { m_openContext = context; }
    // A page added with CPSFUNC_ADD_PROPSHEETPAGEW, as the record was then.
    struct AddedPage {
        DWORD flags = 0;
        HANDLE context = nullptr;
    };
    std::vector<AddedPage> pages;
    // The trees added with CPSFUNC_ADD_PCOMPROPSHEETUIW (the tab's own record).
    std::vector<const COMPROPSHEETUI*> trees;
    // The results reported with CPSFUNC_SET_RESULT: page handle and result.
    std::vector<std::pair<LPARAM, LPARAM>> results;

private:
    static LONG_PTR CALLBACK Callback(HANDLE sheet, UINT function, LPARAM first, LPARAM second) {
        auto* host = static_cast<RecordingHost*>(sheet);
        switch (function) {
        case CPSFUNC_ADD_PROPSHEETPAGEW: {
            const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(first);
            host->pages.push_back(AddedPage{record->dwFlags, record->hActCtx});
            return static_cast<LONG_PTR>(host->pages.size() + host->trees.size());
        }
        case CPSFUNC_ADD_PCOMPROPSHEETUIW:
            host->trees.push_back(reinterpret_cast<const COMPROPSHEETUI*>(first));
            if (second) *reinterpret_cast<LONG*>(second) = 1;
            return static_cast<LONG_PTR>(host->pages.size() + host->trees.size());
        case CPSFUNC_SET_RESULT:
            host->results.emplace_back(first, second);
            return 1;
        default:
            return 0;
        }
    }

    std::u16string name_;
    OEMUIPSPARAM param_{};
};

}  // namespace KwSheetTest
