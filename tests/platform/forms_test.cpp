// The spooler's forms database: built-in forms, added forms, persistence and access.
#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "testmachine.h"

namespace {

// Holds its own copy of the name, because pName in FORM_INFO_1W points into the buffer the spooler
// filled, and that buffer is gone once Enum or Get returns.
struct FormRecord {
    std::u16string name;
    DWORD flags = 0;
    SIZEL size{};
    RECTL area{};
};

// Lets a whole imageable area be checked in one EXPECT_TRUE. A mismatch is then reported only as
// false, without the edges that differ.
bool operator==(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every test starts with a printer added and opened, since the form calls take a printer handle.
// Several tests leave added forms behind, and the counts still rely on starting from the 118
// built-in forms alone.
class FormsTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::PrinterDefinition p;
        p.name = u"Kw Forms Printer";
        p.driverName = u"Kw Forms Driver";
        p.dataFile = u"KWFORMS.GPD";
        ASSERT_TRUE(KwPlat::AddPrinter(p));
        ASSERT_TRUE(OpenPrinterW(p.name.data(), &printer_, nullptr));
    }
    // Closing must also succeed while form access is still refused, which is how
    // AccessIsPerMachineRoot leaves its machine.
    void TearDown() override { EXPECT_TRUE(ClosePrinter(printer_)); }

    // Lists all forms through three calls: a size query without a buffer, a call one byte short,
    // and the real one. Each test that enumerates therefore checks the buffer rules as well as the
    // contents.
    std::vector<FormRecord> Enum() {
        // The count starts at 7 so that the later check for 0 proves the failing call wrote it.
        DWORD needed = 0, returned = 7;
        EXPECT_FALSE(EnumFormsW(printer_, 1, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(returned, 0u);
        // One byte short still fails and reports the same size.
        std::vector<BYTE> buffer(needed + 16, 0xCC);
        // A separate variable, so the size reported by the short call can be compared with the
        // first answer.
        DWORD again = 0;
        // The vector really is 16 bytes larger than needed. Only the size passed in makes this
        // call too short.
        EXPECT_FALSE(EnumFormsW(printer_, 1, buffer.data(), needed - 1, &again, &returned));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(again, needed);
        // A failure is recorded and an empty list returned, so a caller's size check fails too
        // instead of reading a half-filled buffer.
        if (!EnumFormsW(printer_, 1, buffer.data(), needed, &again, &returned)) {
            ADD_FAILURE() << GetLastError();
            return {};
        }
        // Nothing written past the size reported.
        for (size_t i = needed; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xCC);
        std::vector<FormRecord> out;
        for (DWORD i = 0; i < returned; ++i) {
            FORM_INFO_1W info;
            // Copied out rather than read through a cast pointer, because the buffer is plain
            // bytes.
            std::memcpy(&info, buffer.data() + i * sizeof(info), sizeof(info));
            // Names lie inside the buffer, behind the records.
            const BYTE* name = reinterpret_cast<const BYTE*>(info.pName);
            // The records form one block at the front, so with 118 forms no name may start before
            // 118 * sizeof(info).
            EXPECT_GE(name, buffer.data() + returned * sizeof(info));
            EXPECT_LT(name, buffer.data() + needed);
            // Building the string copies the name up to its terminating zero while the buffer
            // still exists.
            out.push_back({info.pName, info.Flags, info.Size, info.ImageableArea});
        }
        return out;
    }

    // Builds a record with margins of 1000 at the left and right and 2000 at the top and bottom:
    // 100000 x 50000 gets the area {1000, 2000, 99000, 48000}. The area is only non-empty when cx
    // is above 2000 and cy above 4000. The record points into the caller's string, which must
    // outlive it and must not be reassigned meanwhile.
    FORM_INFO_1W Make(std::u16string& name, LONG cx, LONG cy, DWORD flags = FORM_USER) {
        FORM_INFO_1W info{};
        info.Flags = flags;
        info.pName = name.data();
        info.Size = {cx, cy};
        info.ImageableArea = {1000, 2000, cx - 1000, cy - 2000};
        return info;
    }

    // Takes the name by value because the record needs a writable pointer that stays valid through
    // the call. The result goes back unchecked, so a test can expect a refusal and read
    // GetLastError itself.
    BOOL Add(std::u16string name, LONG cx, LONG cy, DWORD flags = FORM_USER) {
        FORM_INFO_1W info = Make(name, cx, cy, flags);
        return AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    }

    // Looks a form up with a size query followed by the real call. Any failure gives false and
    // leaves out untouched, so a test that needs the exact error calls GetFormW directly.
    bool Get(std::u16string name, FormRecord& out) {
        DWORD needed = 0;
        if (GetFormW(printer_, name.data(), 1, nullptr, 0, &needed)) return false;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        // One record plus the name and its zero, two bytes per character: "A4" adds (2 + 1) * 2 =
        // 6 bytes. The length of the name asked for can stand in for the stored one because the
        // two differ at most in case.
        EXPECT_EQ(needed, sizeof(FORM_INFO_1W) + (name.size() + 1) * sizeof(WCHAR));
        std::vector<BYTE> buffer(needed);
        if (!GetFormW(printer_, name.data(), 1, buffer.data(), needed, &needed)) return false;
        FORM_INFO_1W info;
        std::memcpy(&info, buffer.data(), sizeof(info));
        out = {info.pName, info.Flags, info.Size, info.ImageableArea};
        return true;
    }

    HANDLE printer_ = nullptr;
};

TEST_F(FormsTest, BuiltInFormsComeFirstAtTheirPaperNumbers) {
    const auto forms = Enum();
    // Stops the test on a wrong count, since the paper numbers below index up to the last element.
    ASSERT_EQ(forms.size(), 118u);
    struct Case {
        int paper;
        std::u16string name;
        // Thousandths of a millimetre: Letter is 215.9 x 279.4 mm, so 215900 x 279400.
        LONG cx, cy;
    } cases[] = {
        {DMPAPER_LETTER, u"Letter", 215900, 279400},     {DMPAPER_TABLOID, u"Tabloid", 279400, 431800},
        {DMPAPER_LEGAL, u"Legal", 215900, 355600},       {DMPAPER_STATEMENT, u"Statement", 139700, 215900},
        {DMPAPER_A3, u"A3", 297000, 420000},             {DMPAPER_A4, u"A4", 210000, 297000},
        {DMPAPER_A5, u"A5", 148000, 210000},             {DMPAPER_B4, u"B4 (JIS)", 257000, 364000},
        {DMPAPER_B5, u"B5 (JIS)", 182000, 257000},       {DMPAPER_ENV_DL, u"Envelope DL", 110000, 220000},
        {DMPAPER_A6, u"A6", 105000, 148000},             {DMPAPER_A4_ROTATED, u"A4 Rotated", 297000, 210000},
        {DMPAPER_PENV_10_ROTATED, u"PRC Envelope #10 Rotated", 458000, 324000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        // Paper numbers start at 1 and the list at 0. DMPAPER_A4 is 9, so A4 has to be at index 8.
        const FormRecord& f = forms[static_cast<size_t>(c.paper - 1)];
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.size.cx, c.cx);
        EXPECT_EQ(f.size.cy, c.cy);
    }
    for (size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(forms[i].flags, DWORD(FORM_BUILTIN));
        EXPECT_FALSE(forms[i].name.empty());
        // Unlike the forms made by Make, built-in forms have no margins: the area is the whole
        // sheet.
        EXPECT_TRUE(forms[i].area == (RECTL{0, 0, forms[i].size.cx, forms[i].size.cy}));
        // Compares each name with all earlier ones, so every pair is looked at once.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(forms[i].name, forms[j].name);
    }
}

// Follows two added forms through their whole life. They take indexes 118 and 119, right behind
// the built-in ones, and each later step checks both the count and the places.
TEST_F(FormsTest, AddGetSetDeleteOfUserAndPrinterForms) {
    ASSERT_TRUE(Add(u"Label 100x50", 100000, 50000));
    ASSERT_TRUE(Add(u"Tray Card", 120000, 80000, FORM_PRINTER));
    auto forms = Enum();
    ASSERT_EQ(forms.size(), 120u);
    EXPECT_EQ(forms[118].name, u"Label 100x50");
    EXPECT_EQ(forms[118].flags, DWORD(FORM_USER));
    EXPECT_TRUE(forms[118].area == (RECTL{1000, 2000, 99000, 48000}));
    EXPECT_EQ(forms[119].name, u"Tray Card");
    EXPECT_EQ(forms[119].flags, DWORD(FORM_PRINTER));

    // Found without regard to case; the stored name comes back.
    FormRecord got;
    ASSERT_TRUE(Get(u"LABEL 100X50", got));
    EXPECT_EQ(got.name, u"Label 100x50");
    EXPECT_EQ(got.size.cx, 100000);
    ASSERT_TRUE(Get(u"a4", got));
    EXPECT_EQ(got.name, u"A4");
    EXPECT_EQ(got.flags, DWORD(FORM_BUILTIN));

    // Spelled in lower case on purpose, both as the key and inside the record, to show that a
    // change does not rename the form.
    std::u16string name = u"label 100x50";
    FORM_INFO_1W changed = Make(name, 101000, 51000);
    ASSERT_TRUE(SetFormW(printer_, name.data(), 1, reinterpret_cast<LPBYTE>(&changed)));
    forms = Enum();
    ASSERT_EQ(forms.size(), 120u);
    EXPECT_EQ(forms[118].name, u"Label 100x50");  // keeps its name and place
    EXPECT_EQ(forms[118].size.cx, 101000);
    EXPECT_EQ(forms[118].size.cy, 51000);

    // Still the lower-case spelling, so deletion ignores case too. Tray Card then moves up from
    // index 119 to 118.
    ASSERT_TRUE(DeleteFormW(printer_, name.data()));
    forms = Enum();
    ASSERT_EQ(forms.size(), 119u);
    EXPECT_EQ(forms[118].name, u"Tray Card");
    EXPECT_FALSE(Get(u"Label 100x50", got));
    // The calls are made directly here because Get returns only a bool and would hide the error
    // code.
    std::u16string missing = u"Label 100x50";
    DWORD needed = 0;
    EXPECT_FALSE(GetFormW(printer_, missing.data(), 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));
    EXPECT_FALSE(DeleteFormW(printer_, missing.data()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));
    // The record itself is valid at 100000 x 100000, so the missing name is the only possible
    // cause of the refusal.
    FORM_INFO_1W info = Make(missing, 1000 * 100, 1000 * 100);
    EXPECT_FALSE(SetFormW(printer_, missing.data(), 1, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));

    // A form added after a deletion goes to the end.
    ASSERT_TRUE(Add(u"Again", 90000, 90000));
    forms = Enum();
    ASSERT_EQ(forms.size(), 120u);
    EXPECT_EQ(forms[119].name, u"Again");
}

TEST_F(FormsTest, AddedFormsPersistAcrossAMachineRootSwitch) {
    ASSERT_TRUE(Add(u"Kept", 100000, 150000));
    ASSERT_TRUE(Add(u"Kept Too", 110000, 150000));
    // Sets the root to the path it already has. The printer handle opened before the switch must
    // go on working, because Enum uses it next.
    KwPlat::SetMachineRoot(KwPlat::GetMachineRoot());
    const auto forms = Enum();
    ASSERT_EQ(forms.size(), 120u);
    EXPECT_EQ(forms[118].name, u"Kept");
    EXPECT_EQ(forms[119].name, u"Kept Too");
    EXPECT_EQ(forms[118].size.cy, 150000);
    // Kept in the registry where the spooler keeps its forms.
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // Each form is one binary value named after the form. Passing no data buffer asks only for the
    // type and size.
    EXPECT_EQ(RegQueryValueExW(key, u"Kept", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    RegCloseKey(key);
}

// An added name may match neither an added form nor a built-in one, whatever its case. The final
// count of 119 is the 118 built-in forms plus the one accepted here.
TEST_F(FormsTest, DuplicatesAndBuiltInNamesCannotBeAdded) {
    ASSERT_TRUE(Add(u"Mine", 100000, 100000));
    for (const std::u16string& name : {std::u16string(u"Mine"), std::u16string(u"MINE"), std::u16string(u"letter"),
                                       std::u16string(u"A4")}) {
        EXPECT_FALSE(Add(name, 100000, 100000));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    }
    EXPECT_EQ(Enum().size(), 119u);
}

TEST_F(FormsTest, BuiltInFormsCannotBeChangedOrDeleted) {
    // Taken by value because Make needs a modifiable string and the elements of an initializer
    // list are const.
    for (std::u16string name : {std::u16string(u"Letter"), std::u16string(u"a4"), std::u16string(u"B5 (JIS)")}) {
        FORM_INFO_1W info = Make(name, 100000, 100000);
        EXPECT_FALSE(SetFormW(printer_, name.data(), 1, reinterpret_cast<LPBYTE>(&info)));
        // A built-in form answers with a different error than an unknown name, which gives
        // ERROR_INVALID_FORM_NAME.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(DeleteFormW(printer_, name.data()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    FormRecord got;
    ASSERT_TRUE(Get(u"A4", got));
    EXPECT_EQ(got.size.cx, 210000);
    EXPECT_EQ(Enum().size(), 118u);
}

// Tries set, add and delete under each combination of rights, and checks that each right governs
// its own call only. Every round must end with Present stored and New absent, because the next one
// starts from that state.
TEST_F(FormsTest, AccessRefusalsFailWithAccessDenied) {
    ASSERT_TRUE(Add(u"Present", 100000, 100000));
    struct Case {
        bool canAdd, canSet, canDelete;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canAdd << c.canSet << c.canDelete);
        KwPlat::SetFormsAccess(c.canAdd, c.canSet, c.canDelete);
        std::u16string present = u"Present";
        // The same size and margins that Add gave Present, so an allowed change leaves the form as
        // it was.
        FORM_INFO_1W info = Make(present, 100000, 100000);
        const BOOL set = SetFormW(printer_, present.data(), 1, reinterpret_cast<LPBYTE>(&info));
        EXPECT_EQ(set != FALSE, c.canSet);
        if (!c.canSet) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        }
        const BOOL added = Add(u"New", 100000, 100000);
        EXPECT_EQ(added != FALSE, c.canAdd);
        if (!c.canAdd) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        }
        std::u16string newName = u"New";
        // Only an added form can be deleted. Where adding is allowed but deleting is not, New
        // stays behind until access is restored below.
        if (added) {
            EXPECT_EQ(DeleteFormW(printer_, newName.data()) != FALSE, c.canDelete);
        }
        const BOOL deleted = DeleteFormW(printer_, present.data());
        EXPECT_EQ(deleted != FALSE, c.canDelete);
        if (!c.canDelete) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        }
        // Restore the state for the next case with full access.
        KwPlat::SetFormsAccess(true, true, true);
        // With {true, true, false}, New was added and its deletion refused, so it is removed now
        // that access is back.
        if (added && !c.canDelete) {
            ASSERT_TRUE(DeleteFormW(printer_, newName.data()));
        }
        // With {true, false, true}, Present was really deleted, and the next round needs it again.
        if (deleted) {
            ASSERT_TRUE(Add(u"Present", 100000, 100000));
        }
        // Reading stays allowed; nothing refused was changed.
        FormRecord got;
        EXPECT_TRUE(Get(u"Present", got));
        EXPECT_FALSE(Get(u"New", got));
    }
}

// Refuses everything on the fixture's machine, then shows that a second machine is not affected.
TEST_F(FormsTest, AccessIsPerMachineRoot) {
    KwPlat::SetFormsAccess(false, false, false);
    EXPECT_FALSE(Add(u"Refused", 100000, 100000));
    {
        KwTest::ScopedMachine other;  // a fresh machine starts with full access
        // The second machine needs a printer and handle of its own, since printer_ was opened on
        // the first.
        KwPlat::PrinterDefinition p;
        p.name = u"Other";
        p.driverName = u"Kw Forms Driver";
        p.dataFile = u"KWFORMS.GPD";
        ASSERT_TRUE(KwPlat::AddPrinter(p));
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(p.name.data(), &h, nullptr));
        std::u16string name = u"Allowed";
        FORM_INFO_1W info = Make(name, 100000, 100000);
        EXPECT_TRUE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&info)));
        // Closed inside the block, while the machine it was opened on is still in place.
        EXPECT_TRUE(ClosePrinter(h));
    }
}

// Gives each bad record a single defect and checks which error it gets, then does the same for
// levels and handles.
TEST_F(FormsTest, InvalidRecordsLevelsAndHandlesAreRefused) {
    struct Case {
        const char* what;
        std::u16string name;
        DWORD flags;
        SIZEL size;
        RECTL area;
        DWORD error;
    } cases[] = {
        {"empty name", u"", FORM_USER, {100000, 100000}, {0, 0, 100000, 100000}, ERROR_INVALID_FORM_NAME},
        {"built-in flag", u"X", FORM_BUILTIN, {100000, 100000}, {0, 0, 100000, 100000}, ERROR_INVALID_PARAMETER},
        {"unknown flag", u"X", 8, {100000, 100000}, {0, 0, 100000, 100000}, ERROR_INVALID_PARAMETER},
        {"zero width", u"X", FORM_USER, {0, 100000}, {0, 0, 0, 100000}, ERROR_INVALID_FORM_SIZE},
        {"negative height", u"X", FORM_USER, {100000, -5}, {0, 0, 100000, 0}, ERROR_INVALID_FORM_SIZE},
        {"area past the form", u"X", FORM_USER, {100000, 100000}, {0, 0, 100001, 100000}, ERROR_INVALID_FORM_SIZE},
        {"empty area", u"X", FORM_USER, {100000, 100000}, {500, 0, 500, 100000}, ERROR_INVALID_FORM_SIZE},
        {"negative margin", u"X", FORM_USER, {100000, 100000}, {0, -1, 100000, 100000}, ERROR_INVALID_FORM_SIZE},
    };
    // Not const, because the record needs a writable pointer to the name.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled in directly instead of through Make, whose fixed margins could not express these
        // areas.
        FORM_INFO_1W info{c.flags, c.name.data(), c.size, c.area};
        EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&info)));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(AddFormW(printer_, 1, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // None of the refused records was stored.
    EXPECT_EQ(Enum().size(), 118u);

    // A bad change leaves the form as it was.
    ASSERT_TRUE(Add(u"Mine", 100000, 100000));
    std::u16string mine = u"Mine";
    // Changing a form applies the same size rule as adding one.
    FORM_INFO_1W bad{FORM_USER, mine.data(), {0, 0}, {0, 0, 0, 0}};
    EXPECT_FALSE(SetFormW(printer_, mine.data(), 1, reinterpret_cast<LPBYTE>(&bad)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_SIZE));
    FormRecord got;
    ASSERT_TRUE(Get(u"Mine", got));
    EXPECT_EQ(got.size.cx, 100000);

    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(EnumFormsW(printer_, 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    // Level 2 is told apart from level 3: it is reported as not implemented rather than invalid.
    EXPECT_FALSE(EnumFormsW(printer_, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_FALSE(EnumFormsW(nullptr, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // Mine exists at this point, so only the made-up handle can be at fault.
    EXPECT_FALSE(DeleteFormW(reinterpret_cast<HANDLE>(0x7777), mine.data()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(FormsTest, GetSizeQueryReportsTheBytesNeeded) {
    std::u16string name = u"Executive";
    DWORD needed = 0;
    EXPECT_FALSE(GetFormW(printer_, name.data(), 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // "Executive" has 9 characters, so (9 + 1) * 2 = 20 bytes follow the record.
    const DWORD expected = sizeof(FORM_INFO_1W) + (name.size() + 1) * sizeof(WCHAR);
    EXPECT_EQ(needed, expected);
    std::vector<BYTE> buffer(expected);
    // One byte less than the reported size must be refused, which shows that the reported size is
    // exact.
    EXPECT_FALSE(GetFormW(printer_, name.data(), 1, buffer.data(), expected - 1, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(GetFormW(printer_, name.data(), 1, buffer.data(), expected, &needed));
    FORM_INFO_1W info;
    std::memcpy(&info, buffer.data(), sizeof(info));
    // With a single form, the name starts directly behind the record.
    EXPECT_EQ(reinterpret_cast<BYTE*>(info.pName), buffer.data() + sizeof(FORM_INFO_1W));
    EXPECT_EQ(std::u16string(info.pName), u"Executive");
    EXPECT_EQ(info.Size.cx, 184150);
    EXPECT_EQ(info.Size.cy, 266700);
}

}  // namespace
