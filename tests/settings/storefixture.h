// A machine with one installed KW-MF4500 printer and its loaded description, for the settings
// store tests.
#pragma once
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "description/description.h"
#include "description/dxdloader.h"
#include "sampleprinter.h"
#include "settings/preservation.h"
#include "testmachine.h"

namespace KwStoreTest {

inline const std::u16string kPrinterName = u"KW Store Printer";

// Opens the sample printer and loads its description.
class SamplePrinterTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(kPrinterName, "KW-MF4500"));
        // OpenSample also records this handle, so TearDown closes it with the others and it needs
        // no call of its own.
        printer_ = OpenSample();
        ASSERT_NE(printer_, nullptr);
        description_ = Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
        ASSERT_NE(description_, nullptr);
    }
    void TearDown() override {
        // Closes each handle that OpenSample gave out, so a test must not close one itself.
        for (HANDLE h : opened_) ClosePrinter(h);
        opened_.clear();
    }

    HANDLE OpenSample() {
        std::u16string name = kPrinterName;
        HANDLE h = nullptr;
        // Only a successful open is recorded; on failure the caller gets null and the list stays
        // as it was.
        if (!OpenPrinterW(name.data(), &h, nullptr)) return nullptr;
        opened_.push_back(h);
        return h;
    }

    // Binds the store as the settings object does for that kind, with a zero-filled area of
    // its own.
    bool BindStore(Kwpf::CPreservation& store, int kind, std::vector<BYTE>& area, bool writeCache = true) {
        const Kwpf::StoreKindWords& words = Kwpf::GetStoreKindWords(kind);
        bool bound = store.Bind(description_, printer_, words.oemDataType, words.featureType,
                                words.featureProperty, writeCache);
        // The size is asked for after Bind. A size of 0 becomes one byte, because data() of an
        // empty vector may be null.
        area.assign(store.GetDataSize() ? store.GetDataSize() : 1, 0);
        store.AttachBuffer(area.data(), static_cast<DWORD>(area.size()));
        // The buffer is attached even when the bind failed, so a test can go on using the store
        // after a false result.
        return bound;
    }

    // The raw bytes and type of a printer-data value; false when it is missing.
    bool RawPrinterData(const std::u16string& subKey, const std::u16string& name, DWORD& type,
                        std::vector<BYTE>& bytes) {
        // An empty subKey means the driver's main key; otherwise a subKey "X" gives
        // "PrinterDriverData\X".
        std::u16string key = u"PrinterDriverData";
        if (!subKey.empty()) key += u"\\" + subKey;
        DWORD needed = 0;
        type = REG_NONE;
        // The first call passes no buffer and only asks for type and size. ERROR_MORE_DATA is
        // therefore the normal answer for a value that has bytes.
        DWORD rc = GetPrinterDataExW(printer_, key.c_str(), name.c_str(), &type, nullptr, 0, &needed);
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return false;
        bytes.assign(needed, 0);
        // A value of length zero exists but has nothing to fetch, so it counts as found with empty
        // bytes.
        if (needed == 0) return true;
        return GetPrinterDataExW(printer_, key.c_str(), name.c_str(), &type, bytes.data(), needed, &needed) ==
               ERROR_SUCCESS;
    }
    void PutPrinterData(const std::u16string& subKey, const std::u16string& name, DWORD type, const void* data,
                        DWORD size) {
        std::u16string key = u"PrinterDriverData";
        if (!subKey.empty()) key += u"\\" + subKey;
        // Stands in for null data so that the call gets a valid pointer. Null data must come with
        // a size of 0, as there is just this one byte.
        BYTE none = 0;
        LPBYTE bytes = data ? static_cast<LPBYTE>(const_cast<void*>(data)) : &none;
        ASSERT_EQ(SetPrinterDataExW(printer_, key.c_str(), name.c_str(), type, bytes, size), DWORD(ERROR_SUCCESS));
    }
    void PutPrinterString(const std::u16string& subKey, const std::u16string& name, const std::u16string& text) {
        // The size is in bytes and includes the NUL: "ab" gives (2 + 1) * 2 = 6.
        PutPrinterData(subKey, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
    }

    HANDLE printer_ = nullptr;
    // Obtained from the singleton; the fixture never frees it.
    Kwpf::CDeviceDescription_PlugIn* description_ = nullptr;
    std::vector<HANDLE> opened_;
};

}  // namespace KwStoreTest
