// The direct-fax library's binding: loading it from the driver folder by the description's name,
// the dialog's option flags, the phone book's folder and key, the destination text and the copied
// block of recipients.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bindings/dfaxproxy.h"
#include "datamgrfixture.h"
#include "settings/userregistry.h"
#include "uihost/uiinfo.h"

namespace {

const std::u16string kPhonebookKey = u"Software\\Kawa\\KW-MF4500\\Phonebook";

// The UI information of a printer whose driver has a help file.
class HelpUIInfo : public Kwpf::CPrintingUIInfo {
public:
    HelpUIInfo(HANDLE printer, std::u16string help) : CPrintingUIInfo(printer), help_(std::move(help)) {}
    bool GetHelpFilePath(std::u16string& path) override {
        path = help_;
        return !help_.empty();
    }

private:
    std::u16string help_;
};

class DFaxProxyTest : public KwMgrTest::DataMgrFixture {
protected:
    void TearDown() override {
        if (set_) set_(nullptr, 0);
        if (library_) FreeLibrary(library_);
        DataMgrFixture::TearDown();
    }
    // The stand-in under the description's name in the driver folder, held by the test too.
    void InstallLibrary() {
        const std::u16string path = KwPlat::GetDriverFolder() + u"kwdfax64.dll";
        std::ifstream in(KWTEST_DFAX_LIBRARY, std::ios::binary);
        KwTest::WriteHostFile(KwPlat::MapPath(path),
                              std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        library_ = LoadLibraryW(path.c_str());
        ASSERT_NE(library_, nullptr);
        set_ = reinterpret_cast<void (*)(const char*, int32_t)>(
            reinterpret_cast<void*>(GetProcAddress(library_, "KwFaxStub_Set")));
        calls_ = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(library_, "KwFaxStub_Calls")));
        clear_ = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(library_, "KwFaxStub_ClearCalls")));
        live_ = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(library_, "KwFaxStub_Live")));
        destination_ = reinterpret_cast<void (*)(const char*)>(
            reinterpret_cast<void*>(GetProcAddress(library_, "KwFaxStub_SetDestination")));
        unended_ = reinterpret_cast<void (*)(int)>(reinterpret_cast<void*>(GetProcAddress(library_, "KwFaxStub_SetUnended")));
        ASSERT_TRUE(set_ && calls_ && clear_ && live_ && destination_ && unended_);
        clear_();
    }
    void Set(const char* feature, const char* option) {
        ASSERT_EQ(manager_.SetOptionString(feature, option), S_OK) << feature << " " << option;
    }
    std::u16string PhonebookFolder() {
        HelpUIInfo ui(printer_, u"");
        Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
        return fax.GetPhonebookFolder();
    }

    HMODULE library_ = nullptr;
    void (*set_)(const char*, int32_t) = nullptr;
    const char* (*calls_)() = nullptr;
    void (*clear_)() = nullptr;
    int (*live_)() = nullptr;
    void (*destination_)(const char*) = nullptr;
    void (*unended_)(int) = nullptr;
};

TEST_F(DFaxProxyTest, TheLibraryIsLoadedOnlyFromTheDriverFolderByItsPlainName) {
    HelpUIInfo ui(printer_, u"C:\\help.chm");
    {
        Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
        EXPECT_EQ(fax.GetLibrary()->loaded, 0u) << "no file yet";
        std::string text;
        bool cancelled = false;
        EXPECT_EQ(fax.SetHelpFax(), 0);
        EXPECT_EQ(fax.StartDocFax(nullptr, text, &cancelled), 0);
        Kwpf::FaxRecipientBlock holder;
        EXPECT_EQ(fax.StartDocFaxEx(nullptr, text, &holder, &cancelled), 0);
        EXPECT_FALSE(cancelled);
    }
    InstallLibrary();
    Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
    EXPECT_EQ(fax.GetLibrary()->loaded, 1u);
    EXPECT_EQ(fax.SetHelpFax(), 1);
    EXPECT_EQ(std::string(calls_()), "SetHelpFax C:\\help.chm\n");
    HelpUIInfo noHelp(printer_, u"");
    Kwpf::CDFaxHandlerProxy helpless(&noHelp, &dm_);
    EXPECT_EQ(helpless.SetHelpFax(), 0) << "no help file: the dialogs stop";
    Kwpf::DFaxLibrary record;
    EXPECT_EQ(Kwpf::CDFaxHandlerProxy::LoadDll(&record, nullptr), 0);
}

TEST_F(DFaxProxyTest, OptionFlagsFollowTheSettings) {
    struct Case {
        const char* feature;
        const char* option;
        uint32_t flags;
    };
    // The sample prints PostScript by default: 0x20 and 0x10, and always 0x100000.
    const Case cases[] = {
        {nullptr, nullptr, 0x100030},
        {"PDLKind", "PCL", 0x100020},
        {"PhonebookExpansion", "True", 0x100032},
        {"ReentryFaxAddress", "On", 0x110030},
        {"RestrictMultiaddressSend", "On", 0x120030},
        {"AddressSpecifyingMethod", "Speeddial", 0x140030},
        {"AddressSpecifyingMethod", "Addressbook", 0x180030},
    };
    HelpUIInfo ui(printer_, u"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature ? c.feature : "defaults");
        Kwpf::CDeviceModelMgr& manager = manager_;
        manager.SetOptionString("PDLKind", "PS");
        manager.SetOptionString("PhonebookExpansion", "False");
        manager.SetOptionString("ReentryFaxAddress", "Off");
        manager.SetOptionString("RestrictMultiaddressSend", "Off");
        manager.SetOptionString("AddressSpecifyingMethod", "Direct");
        if (c.feature) Set(c.feature, c.option);
        Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
        EXPECT_EQ(fax.GetStartDocFaxFlags(), c.flags);
        EXPECT_EQ(fax.GetStartDocFaxExFlags(), c.flags | 0xC) << "0x4, and 0xC for the sample's Letter default";
    }
}

TEST_F(DFaxProxyTest, ThePhonebookFolderIsMadeAndRegisteredForTheUser) {
    const std::u16string key = PhonebookFolder();
    EXPECT_EQ(key, kPhonebookKey);
    std::u16string folder;
    EXPECT_TRUE(Kwpf::CCurrentUserRegAccess(kPhonebookKey).ReadString(u"", folder));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.substr(folder.rfind(u'\\')), u"\\Phonebook");
    EXPECT_TRUE(std::filesystem::is_directory(KwPlat::MapPath(folder)));
    // Already there: kept and registered again.
    Kwpf::CCurrentUserRegAccess(kPhonebookKey).WriteString(u"", u"stale");
    EXPECT_EQ(PhonebookFolder(), kPhonebookKey);
    EXPECT_TRUE(Kwpf::CCurrentUserRegAccess(kPhonebookKey).ReadString(u"", folder));
    EXPECT_NE(folder, u"stale");

    // A file where the folder should be: no key, so the extended dialog is not shown and the
    // plain one gets an empty buffer.
    std::filesystem::remove_all(KwPlat::MapPath(folder));
    KwTest::WriteHostFile(KwPlat::MapPath(folder), "not a folder");
    EXPECT_EQ(PhonebookFolder(), u"");
    InstallLibrary();
    Set("PDLKind", "PS");
    HelpUIInfo ui(printer_, u"C:\\help.chm");
    Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
    std::string text;
    bool cancelled = false;
    Kwpf::FaxRecipientBlock holder;
    EXPECT_EQ(fax.StartDocFaxEx(nullptr, text, &holder, &cancelled), 0);
    EXPECT_EQ(std::string(calls_()).find("StartDocFaxEx"), std::string::npos);
    EXPECT_EQ(fax.StartDocFax(nullptr, text, &cancelled), 1);
    EXPECT_NE(std::string(calls_()).find("StartDocFax key= flags=00100030\n"), std::string::npos) << calls_();
}

TEST_F(DFaxProxyTest, TheDialogsAnswerTextAndCancel) {
    InstallLibrary();
    Set("PDLKind", "PS");
    HelpUIInfo ui(printer_, u"C:\\help.chm");
    struct Case {
        const char* what;
        int32_t answer;
        bool cancelled;
        std::string text;
    };
    const std::string destination = "@PJL SET JOBATTR=\"@DESE=0123\"\n";
    const Case cases[] = {
        {"accepted", 1, false, destination},
        {"cancelled", 0, true, "old"},
        {"another answer", 5, false, "old"},
    };
    for (const bool extended : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (extended ? " (extended)" : ""));
            set_(extended ? "StartDocFaxEx" : "StartDocFax", c.answer);
            clear_();
            Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
            std::string text = "old";
            bool cancelled = false;
            Kwpf::FaxRecipientBlock holder;
            const int32_t result = extended ? fax.StartDocFaxEx(nullptr, text, &holder, &cancelled)
                                            : fax.StartDocFax(nullptr, text, &cancelled);
            EXPECT_EQ(result, c.answer);
            EXPECT_EQ(cancelled, c.cancelled);
            EXPECT_EQ(text, c.text);
            const std::string calls = calls_();
            const std::string expected = extended ? "StartDocFaxEx key=Software\\Kawa\\KW-MF4500\\Phonebook "
                                                    "flags=0010003c printer\n"
                                                  : "StartDocFax key=Software\\Kawa\\KW-MF4500\\Phonebook "
                                                    "flags=00100030\n";
            EXPECT_NE(calls.find(expected), std::string::npos) << calls;
            EXPECT_EQ(holder.block != nullptr, extended && c.answer == 1);
            Kwpf::FreeFaxRecipientBlock(&holder);
            EXPECT_EQ(live_(), 0) << "the library's own allocations are given back";
        }
    }
    // A destination that fills the whole buffer is read only within it.
    destination_(std::string(Kwpf::kFaxDialogBufferSize, 'D').c_str());
    set_("StartDocFax", 1);
    Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
    std::string text;
    EXPECT_EQ(fax.StartDocFax(nullptr, text, nullptr), 1);
    EXPECT_EQ(text.size(), Kwpf::kFaxDialogBufferSize);
}

TEST_F(DFaxProxyTest, RecipientsAreCopiedIntoOneBlock) {
    InstallLibrary();
    HelpUIInfo ui(printer_, u"C:\\help.chm");
    Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
    std::string text;
    Kwpf::FaxRecipientBlock holder;
    ASSERT_EQ(fax.StartDocFaxEx(nullptr, text, &holder, nullptr), 1);
    // Header, "0123" "4567" and the final zero, "Recipient", "Cover note".
    const DWORD expected = 72 + (5 + 5 + 1) * 2 + 10 * 2 + 11 * 2;
    ASSERT_EQ(holder.size, expected);
    std::vector<std::u16string> numbers;
    ASSERT_TRUE(Kwpf::SplitFaxRecipientList(&holder, numbers));
    EXPECT_EQ(numbers, (std::vector<std::u16string>{u"0123", u"4567"}));
    const auto* header = reinterpret_cast<const Kwpf::FaxRecipientInfo*>(holder.block);
    EXPECT_EQ(header->kind, 2u);
    EXPECT_EQ(header->flag1, 1);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(header->numbers), holder.block + 72);
    EXPECT_EQ(std::u16string(header->texts[0]), u"Recipient");
    EXPECT_EQ(header->texts[1], nullptr);
    EXPECT_EQ(std::u16string(header->texts[3]), u"Cover note");

    // Moved into a byte vector, the texts still point into the copy.
    std::vector<BYTE> moved;
    Kwpf::MoveFaxRecipientBlock(&holder, moved);
    EXPECT_EQ(holder.block, nullptr);
    Kwpf::FaxRecipientBlock view{moved.data(), static_cast<DWORD>(moved.size())};
    ASSERT_TRUE(Kwpf::SplitFaxRecipientList(&view, numbers));
    EXPECT_EQ(numbers.size(), 2u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const Kwpf::FaxRecipientInfo*>(moved.data())->texts[3]), u"Cover note");

    // A block that is too small is refused; one without a list has no recipients.
    const char16_t list[] = u"1\0" u"22\0";
    Kwpf::FaxRecipientInfo record{};
    record.numbers = list;
    EXPECT_EQ(Kwpf::GetMultiSzSizeW(list), 12u);
    std::vector<BYTE> small(Kwpf::GetFaxRecipientInfoSize(&record) - 1);
    EXPECT_FALSE(Kwpf::CopyFaxRecipientInfo(&record, small.data(), static_cast<DWORD>(small.size())));
    EXPECT_FALSE(Kwpf::CopyFaxRecipientInfo(nullptr, small.data(), 10));
    Kwpf::FaxRecipientInfo empty{};
    std::vector<BYTE> block(Kwpf::GetFaxRecipientInfoSize(&empty));
    ASSERT_TRUE(Kwpf::CopyFaxRecipientInfo(&empty, block.data(), static_cast<DWORD>(block.size())));
    Kwpf::FaxRecipientBlock none{block.data(), static_cast<DWORD>(block.size())};
    EXPECT_FALSE(Kwpf::SplitFaxRecipientList(&none, numbers));
    EXPECT_TRUE(numbers.empty());
}

// A record the library packed into one block of the process heap (the header, then its texts,
// the last of them not ended): each text is read only up to the end of that block, so the last
// is left out and the others are copied whole.
TEST_F(DFaxProxyTest, TextsInsideOneBlockAreReadOnlyToItsEnd) {
    const std::u16string list(u"0123\0" u"4567\0\0", 11);
    const std::u16string name(u"Recipient\0", 10);
    const std::u16string note = u"Cover note";  // no zero: the block ends with it
    const size_t header = sizeof(Kwpf::FaxRecipientInfo);
    const size_t bytes = header + (list.size() + name.size() + note.size()) * sizeof(char16_t);
    auto* block = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, bytes));
    ASSERT_NE(block, nullptr);
    auto* texts = reinterpret_cast<char16_t*>(block + header);
    std::memcpy(texts, (list + name + note).data(), bytes - header);
    Kwpf::FaxRecipientInfo record{};
    record.kind = 2;
    record.numbers = texts;
    record.texts[0] = texts + list.size();
    record.texts[3] = texts + list.size() + name.size();
    std::memcpy(block, &record, header);
    const auto* packed = reinterpret_cast<const Kwpf::FaxRecipientInfo*>(block);

    EXPECT_EQ(Kwpf::FaxBlockBytes(packed->texts[3]), note.size() * sizeof(char16_t));
    EXPECT_EQ(Kwpf::FaxBlockBytes(packed->numbers), bytes - header);
    const DWORD size = Kwpf::GetFaxRecipientInfoSize(packed);
    EXPECT_EQ(size, header + (list.size() + name.size()) * sizeof(char16_t));
    std::vector<BYTE> copy(size);
    ASSERT_TRUE(Kwpf::CopyFaxRecipientInfo(packed, copy.data(), size));
    const auto* copied = reinterpret_cast<const Kwpf::FaxRecipientInfo*>(copy.data());
    EXPECT_EQ(std::u16string(copied->texts[0]), u"Recipient");
    EXPECT_EQ(copied->texts[3], nullptr);
    Kwpf::FaxRecipientBlock holder{copy.data(), size};
    std::vector<std::u16string> numbers;
    EXPECT_TRUE(Kwpf::SplitFaxRecipientList(&holder, numbers));
    EXPECT_EQ(numbers, (std::vector<std::u16string>{u"0123", u"4567"}));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
}

TEST_F(DFaxProxyTest, TextsTheLibraryLeavesUnendedAreNotReadPastTheirEnd) {
    // The list of numbers and the cover note come without their closing zeros: filling as much
    // as the driver may read at most, or in blocks just as long as their texts (the list "0123"
    // with its one zero, a 10-byte block). The copy leaves them out (no recipients, no note) and
    // keeps the rest; the destination text is still taken.
    InstallLibrary();
    for (const int how : {1, 2}) {
        SCOPED_TRACE(how == 1 ? "blocks of the most a text may take" : "blocks of their texts' length");
        unended_(how);
        HelpUIInfo ui(printer_, u"C:\\help.chm");
        Kwpf::CDFaxHandlerProxy fax(&ui, &dm_);
        std::string text;
        Kwpf::FaxRecipientBlock holder;
        ASSERT_EQ(fax.StartDocFaxEx(nullptr, text, &holder, nullptr), 1);
        EXPECT_EQ(text, "@PJL SET JOBATTR=\"@DESE=0123\"\n");
        ASSERT_NE(holder.block, nullptr);
        EXPECT_EQ(holder.size, 72u + 10 * 2) << "the header and \"Recipient\" only";
        const auto* header = reinterpret_cast<const Kwpf::FaxRecipientInfo*>(holder.block);
        EXPECT_EQ(header->kind, 2u);
        EXPECT_EQ(header->numbers, nullptr);
        EXPECT_EQ(std::u16string(header->texts[0]), u"Recipient");
        EXPECT_EQ(header->texts[3], nullptr);
        std::vector<std::u16string> numbers;
        EXPECT_FALSE(Kwpf::SplitFaxRecipientList(&holder, numbers));
        EXPECT_TRUE(numbers.empty());
        Kwpf::FreeFaxRecipientBlock(&holder);
        EXPECT_EQ(live_(), 0) << "what the library gave is given back";
    }

    // Lists in blocks of the process heap are read within their block.
    const struct {
        std::u16string units;
        size_t bytes;  // of the block
        DWORD size;
    } lists[] = {
        {std::u16string(u"0123\0", 5), 10, 0},         // one text, no empty text after it
        {std::u16string(u"0123\0\0", 6), 12, 12},
        {std::u16string(u"\0", 1), 2, 2},              // no text at all
        {std::u16string(u"12\0\0", 4), 7, 0},          // the last zero half in the block
        {std::u16string(u"12\0\0", 4), 8, 8},
    };
    for (const auto& c : lists) {
        auto* block = static_cast<char16_t*>(HeapAlloc(GetProcessHeap(), 0, c.bytes));
        ASSERT_NE(block, nullptr);
        std::memcpy(block, c.units.data(), c.bytes);
        EXPECT_EQ(Kwpf::FaxBlockBytes(block), c.bytes);
        EXPECT_EQ(Kwpf::GetMultiSzSizeW(block), c.size) << c.bytes;
        EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
    }

    // A list whose closing zero is the last character the driver may read is whole; one a
    // character longer is not read.
    const size_t most = Kwpf::kMaxFaxTextBytes / 2;
    for (const size_t units : {most, most + 1}) {
        std::u16string list(units, u'7');
        for (size_t i = 5; i < units; i += 6) list[i] = 0;
        list[units - 2] = 0;
        list[units - 1] = 0;
        EXPECT_EQ(Kwpf::GetMultiSzSizeW(list.c_str()), units == most ? Kwpf::kMaxFaxTextBytes : 0u) << units;
    }
}

}  // namespace
