/*
 * Keeps the paper forms of two stores, the spooler's form database and the current user's
 * registry, and hands them out as PaperSizeEntry lists. CForm is the shared entry point: its first
 * Attach creates a CFormCommon and a CFormLocal, and later ones pass them the new printer handle
 * and decimal separator. Adding, changing and deleting go to the store whose kind matches the
 * entry. After a successful change that store reloads its list, so ids and keywords fetched
 * earlier may no longer fit. The stores do no locking themselves; CForm holds one global lock
 * while it works on them.
 */
#include "paper/forms.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/globals.h"
#include "base/strutil.h"
#include "description/description.h"
#include "description/dxdloader.h"
#include "description/resourceaccess.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "paper/papertext.h"

namespace Kwpf {

namespace {

// Holds the global forms lock for the length of a scope. Guards nest, for instance GetInstance,
// Attach and ReloadForms on one thread; that works because a critical section can be entered again
// by its owner, and a non-recursive lock would hang here.
class FormsGuard {
public:
    FormsGuard() { EnterCriticalSection(&FormsLock().m_cs); }
    ~FormsGuard() { LeaveCriticalSection(&FormsLock().m_cs); }
    // A copied guard would leave the critical section twice for one entry.
    FormsGuard(const FormsGuard&) = delete;
    FormsGuard& operator=(const FormsGuard&) = delete;
};

// The database record of a form: its area goes back to the database's order (left, top,
// right, bottom from the upper-left corner).
FORM_INFO_1W ToFormInfo(const PaperSizeEntry& form, std::u16string& name) {
    // The record's pName points into this string, which is why the caller supplies it: it must
    // outlive the record and stay unchanged until the spooler call is done.
    name = form.displayName;
    FORM_INFO_1W info{};
    info.Flags = form.formFlags;
    info.pName = name.data();
    info.Size.cx = form.width;
    info.Size.cy = form.length;
    // The entry stores left, bottom, right, top. A full 210000 by 297000 sheet is {0, 297000,
    // 210000, 0}, which gives top 0 from index 3 and bottom 297000 from index 1.
    info.ImageableArea.left = form.imageableArea[0];
    info.ImageableArea.top = form.imageableArea[3];
    info.ImageableArea.right = form.imageableArea[2];
    info.ImageableArea.bottom = form.imageableArea[1];
    return info;
}

// Folds A to Z alone, so "Letter" equals "LETTER" while accented letters that differ in case stay
// different. The result does not depend on the locale.
bool EqualsAsciiNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

std::u16string WideOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

// Text that is not a plain number gives 0. As a maximum, 0 means that no local form is loaded and
// that all database forms land in CFormCommon's second list.
DWORD ReadFormMaximum(const std::string& text) {
    uint32_t value = 0;
    return ParseUnsignedDecimalA(text.c_str(), &value) ? value : 0;
}

namespace {

// `room(size)` gives a buffer of `size` bytes for the spooler to write into.
template <typename Room>
bool ReadFormsInto(HANDLE printer, Room room, DWORD& returned) {
    // The predefined forms and a good many of the user's fit the first read; only a longer
    // database is read a second time, at the size the spooler asked for.
    constexpr DWORD kFirstRead = 16 * 1024;
    DWORD needed = 0;
    returned = 0;
    // On success, needed holds the bytes written, so 0 stands for an empty database and is
    // reported as a failure.
    if (EnumFormsW(printer, 1, room(kFirstRead), kFirstRead, &needed, &returned)) return needed != 0;
    // A failure with no larger size asked for has another cause than the buffer, such as a bad
    // handle, and a second read would not help.
    if (needed <= kFirstRead) return false;
    returned = 0;
    // A database that grew between the two reads makes this one fail too; there is no third
    // attempt.
    return EnumFormsW(printer, 1, room(needed), needed, &needed, &returned) != FALSE;
}

}  // namespace

// The names in the records are pointers into this same buffer, so it must be kept, and not
// resized, for as long as the records are used.
bool ReadDatabaseForms(HANDLE printer, std::vector<BYTE>& buffer, DWORD& returned) {
    return ReadFormsInto(
        printer,
        [&buffer](DWORD size) {
            buffer.resize(size);
            return buffer.data();
        },
        returned);
}

// Differs from the vector version in that the bytes are not zeroed first; nothing beyond the
// `returned` records may be read.
bool ReadDatabaseForms(HANDLE printer, std::unique_ptr<BYTE[]>& buffer, DWORD& returned) {
    return ReadFormsInto(
        printer,
        [&buffer](DWORD size) {
            buffer.reset(new BYTE[size]);
            return buffer.get();
        },
        returned);
}

// formNumber counts from 1 in the order of enumeration, like the ids that CFormCommon::Load gives.
// Zero, or a number past the end, returns false and leaves the outputs alone.
bool DatabaseFormSize(HANDLE printer, DWORD formNumber, LONG* shorter, LONG* longer) {
    if (formNumber == 0 || !shorter || !longer) return false;
    std::vector<BYTE> buffer;
    DWORD returned = 0;
    if (!ReadDatabaseForms(printer, buffer, returned) || formNumber > returned) return false;
    const FORM_INFO_1W& form = reinterpret_cast<const FORM_INFO_1W*>(buffer.data())[formNumber - 1];
    // The database measures in thousandths of a millimetre, the result in tenths: 210000 by 297000
    // becomes 2100 and 2970. The division drops the rest, and a form wider than long gives the
    // same pair.
    const LONG width = form.Size.cx / 100;
    const LONG length = form.Size.cy / 100;
    *shorter = std::min(width, length);
    *longer = std::max(width, length);
    return true;
}

// ---- CFormDBAccess ----------------------------------------------------------------------------

BOOL CFormDBAccess::AddDatabaseForm(const FORM_INFO_1W& form) {
    // AddFormW takes a non-const pointer, so it gets a copy. The copy is shallow: its pName still
    // points to the caller's text.
    FORM_INFO_1W copy = form;
    return AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&copy));
}

BOOL CFormDBAccess::DeleteDatabaseForm(const std::u16string& name) {
    std::u16string copy = name;
    return DeleteFormW(printer_, copy.data());
}

BOOL CFormDBAccess::EnumDatabaseForms(BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
    return EnumFormsW(printer_, 1, buffer, size, needed, returned);
}

BOOL CFormDBAccess::SetDatabaseForm(const std::u16string& name, const FORM_INFO_1W& form) {
    std::u16string copy = name;
    FORM_INFO_1W info = form;
    return SetFormW(printer_, copy.data(), 1, reinterpret_cast<LPBYTE>(&info));
}

BOOL CFormDBAccess::GetDatabaseForm(const std::u16string& name, BYTE* buffer, DWORD size, DWORD* needed) {
    std::u16string copy = name;
    return GetFormW(printer_, copy.data(), 1, buffer, size, needed);
}

void CFormDBAccess::SetPrinterHandle(HANDLE printer) { printer_ = printer; }

// ---- CAbstractForm ----------------------------------------------------------------------------

CAbstractForm::CAbstractForm(FormStoreKind kind, HANDLE printer, DWORD maxForms,
                             const std::u16string& decimalSeparator)
    : printer_(printer), decimalSeparator_(decimalSeparator), kind_(kind), maxForms_(maxForms) {}

CAbstractForm::~CAbstractForm() = default;

// Needs the exact spelling, case included, and leaves `form` untouched on a miss. For the database
// store just the forms counted as its own are searched, as the others are in a separate list.
bool CAbstractForm::FindByName(const std::u16string& name, PaperSizeEntry& form) {
    for (const PaperSizeEntry& entry : forms_) {
        if (entry.displayName == name) {
            form = entry;
            return true;
        }
    }
    return false;
}

bool CAbstractForm::FindByKeyword(const std::string& keyword, PaperSizeEntry& form) {
    for (const PaperSizeEntry& entry : forms_) {
        if (entry.keyword == keyword) {
            form = entry;
            return true;
        }
    }
    return false;
}

bool CAbstractForm::AppendForms(std::vector<PaperSizeEntry>& out, DWORD which) {
    const std::vector<PaperSizeEntry>& list = GetFormList(which);
    out.insert(out.end(), list.begin(), list.end());
    return true;
}

bool CAbstractForm::IsKindOf(const PaperSizeEntry& form) { return static_cast<FormStoreKind>(form.kind) == kind_; }

void CAbstractForm::SetPrinterHandle(HANDLE printer) { printer_ = printer; }

void CAbstractForm::SetDecimalSeparator(const std::u16string& separator) { decimalSeparator_ = separator; }

// The base class has a single list and ignores the selector; CFormCommon overrides this to give
// out its second list.
const std::vector<PaperSizeEntry>& CAbstractForm::GetFormList(DWORD) { return forms_; }

void CAbstractForm::SetForms(const std::vector<PaperSizeEntry>& forms) {
    forms_.clear();
    forms_.insert(forms_.end(), forms.begin(), forms.end());
}

DWORD CAbstractForm::GetMaxForms() { return maxForms_; }

const std::u16string& CAbstractForm::GetDecimalSeparator() { return decimalSeparator_; }

CDeviceDescription_PlugIn* CAbstractForm::FindDescription() const {
    try {
        return CDXDSingleton::GetInstance()->GetDescription(printer_);
    } catch (const std::exception&) {
        // No description: the size texts stay empty, as for a missing string.
        return nullptr;
    }
}

// ---- CFormLocal -------------------------------------------------------------------------------

CFormLocal::CFormLocal(HANDLE printer, DWORD maxForms, const std::u16string& decimalSeparator)
    : CAbstractForm(kFormStoreLocal, printer, maxForms, decimalSeparator),
      keyPath_(GetUserRegistryRoot(printer) + u"\\CustomForms"),
      registry_(std::make_unique<CCurrentUserRegAccess>(keyPath_)) {}

// Adding and changing are the same operation, since the name is the subkey: writing an existing
// name overwrites its values. The name goes through HexEncodeWide and Load turns it back with
// HexDecodeWide, so the two must remain a pair or stored forms lose their names. The imageable
// area is not stored.
bool CFormLocal::Write(const PaperSizeEntry& form) {
    CCurrentUserRegAccess key(keyPath_ + u"\\" + HexEncodeWide(form.displayName));
    if (!key.WriteDword(u"FormLength", static_cast<DWORD>(form.length))) return false;
    if (!key.WriteDword(u"FormWidth", static_cast<DWORD>(form.width))) return false;
    if (!key.WriteDword(u"FormPaperType", form.formPaperType)) return false;
    Load();
    return true;
}

bool CFormLocal::Add(const PaperSizeEntry& form) { return Write(form); }

bool CFormLocal::Update(const PaperSizeEntry& form) { return Write(form); }

bool CFormLocal::Delete(const PaperSizeEntry& form) {
    if (!registry_->DeleteSubKey(HexEncodeWide(form.displayName))) return false;
    // Reading the registry again renumbers the remaining forms, so a form behind the deleted one
    // can get a different keyword.
    Load();
    return true;
}

bool CFormLocal::Load() {
    std::vector<std::u16string> names;
    // The old list is kept when the subkeys cannot be listed, which is why it is cleared after
    // this test.
    if (!registry_->EnumSubKeys(names)) return false;
    forms_.clear();
    // The text shown for a form: its name with its size.
    CPaperSizeText sizeText(FindDescription(), decimalSeparator_);
    DWORD n = 0;
    for (const std::u16string& subKey : names) {
        // Subkeys beyond the maximum are left out of the list but stay in the registry.
        if (n >= maxForms_) break;
        CCurrentUserRegAccess key(keyPath_ + u"\\" + subKey);
        DWORD length = 0, width = 0, paperType = 0;
        if (!key.ReadDword(u"FormLength", length) || !key.ReadDword(u"FormWidth", width)) return false;
        // The paper type may be absent, unlike the two sizes; the form is then loaded without one.
        if (!key.ReadDword(u"FormPaperType", paperType)) paperType = kFormPaperTypeNone;
        ++n;
        PaperSizeEntry entry;
        // Local forms share this id, so the keyword or the name has to tell them apart.
        entry.id = 256;
        entry.width = static_cast<int32_t>(width);
        entry.length = static_cast<int32_t>(length);
        entry.imageableArea[0] = 0;
        // The area is rebuilt as the whole sheet: left and top are 0, bottom is the length and
        // right is the width.
        entry.imageableArea[1] = entry.length;
        entry.imageableArea[2] = entry.width;
        entry.imageableArea[3] = 0;
        entry.kind = PaperSizeKind::Local;
        // n was already raised, so the first form is "KWL_1". The number follows the order of
        // enumeration and is not stored with the form.
        entry.keyword = MakeKeyword(n);
        entry.displayName = HexDecodeWide(subKey);
        entry.formFlags = 0;
        entry.displayNameBase = sizeText.Make(entry.displayName, width, length);
        entry.formPaperType = paperType;
        forms_.push_back(std::move(entry));
    }
    return true;
}

// A question about the other kind is answered with false, which lets CForm::FormExists ask the
// stores in turn. Local forms have no database flags, so a hit reports 0.
bool CFormLocal::Exists(const std::u16string& name, FormStoreKind kind, DWORD& flags) {
    if (kind != kFormStoreLocal) return false;
    for (const PaperSizeEntry& entry : forms_) {
        if (entry.displayName == name) {
            flags = 0;
            return true;
        }
    }
    return false;
}

bool CFormLocal::CanModify(const PaperSizeEntry&, FormDatabaseAccess) { return true; }

std::string CFormLocal::MakeKeyword(DWORD number) { return "KWL_" + std::to_string(number); }

// ---- CFormCommon ------------------------------------------------------------------------------

CFormCommon::CFormCommon(HANDLE printer, DWORD maxForms, const std::u16string& decimalSeparator)
    : CAbstractForm(kFormStoreCommon, printer, maxForms, decimalSeparator),
      access_(new CFormDBAccess(printer)) {
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->GetDescription(printer);
    CResourceHandler resources(description ? description->GetBaseFolder() : std::u16string());
    for (UINT i = 0; i < kReservedNameCount; ++i) {
        std::u16string name;
        // A name that cannot be loaded keeps its place as an empty string, which IsReservedName
        // skips.
        if (!description || !resources.LoadDefaultString(description, kFirstReservedNameId + i, name)) name.clear();
        reservedNames_.push_back(name);
    }
}

CFormCommon::~CFormCommon() { delete access_; }

bool CFormCommon::EnumAll(std::vector<BYTE>& buffer, DWORD& count) {
    DWORD needed = 0, returned = 0;
    // The call with no buffer is expected to fail; it is made for the size it leaves in needed. If
    // that stays 0, there is nothing to read or the call failed for another reason.
    access_->EnumDatabaseForms(nullptr, 0, &needed, &returned);
    if (needed == 0) return false;
    buffer.assign(needed, 0);
    returned = 0;
    if (!access_->EnumDatabaseForms(buffer.data(), needed, &needed, &returned)) return false;
    count = returned;
    return true;
}

bool CFormCommon::IsReservedName(const std::u16string& name) const {
    for (const std::u16string& reserved : reservedNames_) {
        // Without the test for empty, a form with no name would match a reserved name that failed
        // to load.
        if (!reserved.empty() && reserved == name) return true;
    }
    return false;
}

bool CFormCommon::Load() {
    std::vector<BYTE> buffer;
    DWORD count = 0;
    // The lists stay as they were when the database cannot be read at all.
    if (!EnumAll(buffer, count)) return false;
    forms_.clear();
    otherForms_.clear();
    const auto* infos = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    CPaperSizeText sizeText(FindDescription(), decimalSeparator_);
    DWORD n = 0;
    for (DWORD i = 0; i < count; ++i) {
        const FORM_INFO_1W& info = infos[i];
        PaperSizeEntry entry;
        // Id and keyword both come from the position in the whole database, not in the list: if
        // the third database form is the first one kept, it is 3 and "KWC_3". Both can change once
        // forms are added or deleted.
        entry.id = static_cast<int32_t>(i + 1);
        entry.width = info.Size.cx;
        entry.length = info.Size.cy;
        entry.imageableArea[0] = info.ImageableArea.left;
        entry.imageableArea[1] = info.ImageableArea.bottom;
        entry.imageableArea[2] = info.ImageableArea.right;
        entry.imageableArea[3] = info.ImageableArea.top;
        entry.kind = PaperSizeKind::Common;
        entry.keyword = MakeKeyword(i + 1);
        entry.displayName = WideOf(info.pName);
        entry.formFlags = info.Flags;
        entry.displayNameBase = sizeText.Make(entry.displayName, static_cast<DWORD>(info.Size.cx),
                                               static_cast<DWORD>(info.Size.cy));
        entry.formPaperType = 0;
        bool own = false;
        // Once the maximum is reached, further forms go to otherForms_ whatever their flags, so
        // nothing the database returned is lost.
        if (n < maxForms_) {
            if (info.Flags == FORM_USER) {
                // A user form whose name starts with a backslash is put with the others; an empty
                // name is tested first because it has no first character to look at.
                own = entry.displayName.empty() || entry.displayName[0] != u'\\';
            } else if (info.Flags == FORM_PRINTER) {
                // Printer forms belong to the others, except those bearing one of the reserved
                // names loaded in the constructor.
                own = IsReservedName(entry.displayName);
            } else {
                own = info.Flags != FORM_BUILTIN;
            }
        }
        if (own) {
            // Just the forms kept as own count towards the maximum; built-in ones do not use it
            // up.
            ++n;
            forms_.push_back(std::move(entry));
        } else {
            otherForms_.push_back(std::move(entry));
        }
    }
    return true;
}

bool CFormCommon::Add(const PaperSizeEntry& form) {
    std::u16string name;
    // `name` is declared first because info points into it, and it must live until the spooler
    // call returns.
    const FORM_INFO_1W info = ToFormInfo(form, name);
    if (!access_->AddDatabaseForm(info)) return false;
    Load();
    return true;
}

bool CFormCommon::Update(const PaperSizeEntry& form) {
    std::u16string name;
    const FORM_INFO_1W info = ToFormInfo(form, name);
    // The form is looked up by the same display name that the record carries, so this changes
    // sizes and area but cannot rename a form.
    if (!access_->SetDatabaseForm(form.displayName, info)) return false;
    Load();
    return true;
}

bool CFormCommon::Delete(const PaperSizeEntry& form) {
    if (!access_->DeleteDatabaseForm(form.displayName)) return false;
    Load();
    return true;
}

// Asks the database afresh instead of the loaded lists, so it also sees forms that were added
// since the last Load, and finds built-in and printer forms too.
bool CFormCommon::Exists(const std::u16string& name, FormStoreKind kind, DWORD& flags) {
    if (kind != kFormStoreCommon) return false;
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!EnumAll(buffer, count)) return false;
    const auto* infos = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        // Case is ignored here, unlike in FindByName: "a4" is reported as existing when the
        // database holds "A4".
        if (EqualsAsciiNoCase(WideOf(infos[i].pName), name)) {
            flags = infos[i].Flags;
            return true;
        }
    }
    return false;
}

// Needs full access, as found by CForm's probe; being able to add is not enough. Built-in forms
// are refused, and printer forms pass just with a reserved name.
bool CFormCommon::CanModify(const PaperSizeEntry& form, FormDatabaseAccess access) {
    if (access != kFormAccessAddChange) return false;
    if (form.formFlags == FORM_BUILTIN) return false;
    if (form.formFlags == FORM_PRINTER) return IsReservedName(form.displayName);
    return true;
}

// The handle is held twice, here for finding the description and in access_ for the spooler calls;
// both must change together.
void CFormCommon::SetPrinterHandle(HANDLE printer) {
    CAbstractForm::SetPrinterHandle(printer);
    access_->SetPrinterHandle(printer);
}

const std::vector<PaperSizeEntry>& CFormCommon::GetFormList(DWORD which) { return which ? otherForms_ : forms_; }

std::string CFormCommon::MakeKeyword(DWORD number) { return "KWC_" + std::to_string(number); }

// ---- CForm ------------------------------------------------------------------------------------

CForm* CForm::GetInstance(IDeviceModelMgr* manager) {
    // The lock is taken before the static object is reached, so its creation and the attaching are
    // seen by other threads as one step. It is released on return; the methods lock again for
    // themselves.
    FormsGuard guard;
    static CForm instance;
    if (manager) instance.Attach(manager);
    return &instance;
}

CForm::CForm() = default;

CForm::~CForm() {
    FormsGuard guard;
    for (CAbstractForm* store : stores_) delete store;
    stores_.clear();
}

// Gives null before the first Attach, when there are no stores yet; callers test for that.
CAbstractForm* CForm::StoreOfKind(FormStoreKind kind) {
    for (CAbstractForm* store : stores_) {
        if (store->GetKind() == kind) return store;
    }
    return nullptr;
}

bool CForm::Attach(IDeviceModelMgr* manager) {
    FormsGuard guard;
    if (!manager) return true;
    std::u16string separator;
    if (FAILED(manager->GetOptionW("DecimalComma", separator))) separator.clear();
    const HANDLE printer = manager->GetPrinterHandle();
    // The stores are made once, with the maxima of the first manager. A later manager's maxima are
    // not read.
    if (stores_.empty()) {
        std::string text;
        DWORD maxCommon = 0;
        if (SUCCEEDED(manager->GetGlobalAttributeString("*MaxCommonForm:", text))) maxCommon = ReadFormMaximum(text);
        stores_.push_back(new CFormCommon(printer, maxCommon, separator));
        std::string localText;
        DWORD maxLocal = 0;
        if (SUCCEEDED(manager->GetGlobalAttributeString("*MaxLocalForm:", localText))) {
            maxLocal = ReadFormMaximum(localText);
        }
        stores_.push_back(new CFormLocal(printer, maxLocal, separator));
        // Goes after both stores are in place, since it loads whatever is in stores_.
        ReloadForms();
    } else {
        for (CAbstractForm* store : stores_) {
            store->SetPrinterHandle(printer);
            // The lists are not reloaded here, so the size texts already made keep the old
            // separator until the next Load.
            store->SetDecimalSeparator(separator);
        }
    }
    return true;
}

bool CForm::AddForm(const PaperSizeEntry& form) {
    FormsGuard guard;
    CAbstractForm* store = StoreOfKind(static_cast<FormStoreKind>(form.kind));
    return store && store->Add(form);
}

bool CForm::UpdateForm(const PaperSizeEntry& form) {
    FormsGuard guard;
    CAbstractForm* store = StoreOfKind(static_cast<FormStoreKind>(form.kind));
    return store && store->Update(form);
}

bool CForm::DeleteForm(const PaperSizeEntry& form) {
    FormsGuard guard;
    CAbstractForm* store = StoreOfKind(static_cast<FormStoreKind>(form.kind));
    return store && store->Delete(form);
}

bool CForm::ReloadForms() {
    FormsGuard guard;
    for (CAbstractForm* store : stores_) store->Load();
    return true;
}

// The kind is written into `form` even when nothing is found; the other fields change on a hit
// alone.
bool CForm::FindFormByName(const std::u16string& name, FormStoreKind kind, PaperSizeEntry& form) {
    FormsGuard guard;
    form.kind = static_cast<PaperSizeKind>(kind);
    CAbstractForm* store = StoreOfKind(kind);
    return store && store->FindByName(name, form);
}

// Looks through the stores in the order they were made, database first. The prefixes "KWC_" and
// "KWL_" keep their keywords apart.
bool CForm::FindFormByKeyword(const std::string& keyword, PaperSizeEntry& form) {
    FormsGuard guard;
    for (CAbstractForm* store : stores_) {
        if (store->FindByKeyword(keyword, form)) return true;
    }
    return false;
}

// Appends to `out` without clearing it, database forms before local ones. The selector `which`
// matters for the database store alone: 0 gives its own forms, another value the rest.
bool CForm::GetForms(std::vector<PaperSizeEntry>& out, DWORD storeBits, DWORD which) {
    FormsGuard guard;
    if (storeBits & kFormBitsCommon) {
        if (CAbstractForm* store = StoreOfKind(kFormStoreCommon)) store->AppendForms(out, which);
    }
    if (storeBits & kFormBitsLocal) {
        if (CAbstractForm* store = StoreOfKind(kFormStoreLocal)) store->AppendForms(out, 0);
    }
    return true;
}

bool CForm::FormExists(const std::u16string& name, FormStoreKind kind, DWORD& flags) {
    FormsGuard guard;
    for (CAbstractForm* store : stores_) {
        if (store->Exists(name, kind, flags)) return true;
    }
    return false;
}

bool CForm::CanModifyForm(const PaperSizeEntry& form, FormDatabaseAccess access) {
    FormsGuard guard;
    CAbstractForm* store = StoreOfKind(static_cast<FormStoreKind>(form.kind));
    return store && store->CanModify(form, access);
}

// The probe writes to the form database, so its answer is kept and later calls do not repeat it.
// Attach must have run before: without stores the test form cannot be added, and kFormAccessNone
// would be remembered.
FormDatabaseAccess CForm::GetFormDatabaseAccess() {
    FormsGuard guard;
    if (access_ == kFormAccessUnknown) access_ = ProbeDatabase();
    return access_;
}

// Finds out what the caller may do by trying it: adds a test form, changes it, then deletes it.
// Not being able to add gives kFormAccessNone, a failed change kFormAccessAdd, and success in both
// kFormAccessAddChange.
FormDatabaseAccess CForm::ProbeDatabase() {
    // The counter's text has room for two digits: names up to 100 tries long are tried, then
    // the database counts as one this caller cannot add to.
    constexpr DWORD kMaxTries = 100;
    std::u16string name = kFormProbeName;
    DWORD flags = 0;
    // The name must be free first, because the test form is deleted at the end and an existing
    // form of that name would go with it.
    bool exists = FormExists(name, kFormStoreCommon, flags);
    for (DWORD i = 0; exists && i < kMaxTries; ++i) {
        // The digits pile up on the same string: the first tries end in "0", "01" and "012".
        for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
        exists = FormExists(name, kFormStoreCommon, flags);
    }
    if (exists) return kFormAccessNone;

    PaperSizeEntry test;
    test.displayName = name;
    test.width = 210000;
    test.length = 297000;
    test.imageableArea[0] = 0;
    test.imageableArea[1] = 297000;
    test.imageableArea[2] = 210000;
    test.imageableArea[3] = 0;
    test.kind = PaperSizeKind::Common;
    test.formFlags = FORM_USER;
    if (!AddForm(test)) return kFormAccessNone;
    // Both sides grow by 2000, that is 2 mm, so the update carries values that differ from those
    // added.
    test.width = 212000;
    test.length = 299000;
    test.imageableArea[1] = 299000;
    test.imageableArea[2] = 212000;
    const FormDatabaseAccess result = UpdateForm(test) ? kFormAccessAddChange : kFormAccessAdd;
    // The test form goes again whatever the change did.
    DeleteForm(test);
    return result;
}

DWORD CForm::GetLocalFormCount() {
    std::vector<PaperSizeEntry> forms;
    GetForms(forms, kFormBitsLocal, 0);
    return static_cast<DWORD>(forms.size());
}

// Counts the forms kept as own; built-in forms and those beyond the maximum are in the other list
// and not included.
DWORD CForm::GetCommonFormCount() {
    std::vector<PaperSizeEntry> forms;
    GetForms(forms, kFormBitsCommon, 0);
    return static_cast<DWORD>(forms.size());
}

// Reads the limit from the given data manager, not from the store, so it works before Attach. A
// missing manager or attribute counts as 0.
DWORD CForm::GetMaxLocalForms(IDataMgr* dataMgr) {
    std::string text;
    if (!dataMgr || FAILED(dataMgr->GetGlobalAttributeString("*MaxLocalForm:", text))) return 0;
    return ReadFormMaximum(text);
}

DWORD CForm::GetMaxCommonForms(IDataMgr* dataMgr) {
    std::string text;
    if (!dataMgr || FAILED(dataMgr->GetGlobalAttributeString("*MaxCommonForm:", text))) return 0;
    return ReadFormMaximum(text);
}

}  // namespace Kwpf
