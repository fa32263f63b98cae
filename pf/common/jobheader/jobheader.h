// The job-header generator: the PJL text written ahead of a job's page description data and
// the trailer after it. The header is a fixed sequence of small item writers, one class per
// job attribute; the sequence depends on the driver's page description language.
//
// Item writers plug in through CPjlItemTable: each group of items offers a function that adds
// its factories to a table (AddFramingPjlItems below is one). The standard table that the maker
// uses is filled by AddStandardPjlItems (pjlitemgroups.cpp), which calls every group; a step
// whose item has no factory writes nothing.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Kwpf {

class IDeviceModelMgr;
class CJobInfo;
struct ScreenQuery;
struct ScreenEntry;
struct ColorProcessingQuery;
struct ColorProcessingEntry;
struct RasterQuery;
struct RasterEntry;

// Output modes: one for the whole header, handed to every item.
enum : DWORD {
    PJL_MODE_NONE = 0,     // nothing is written
    PJL_MODE_COMPACT = 1,  // "@%s=%s", "@JOMO=PRINTER", "@PL>PostScript", "@EOJO"
    PJL_MODE_SET = 2,      // "@PJL SET JOBMODE=PRINTER", "@PJL SET %s=%s"
    PJL_MODE_JOBATTR = 3,  // "@PJL JOB MODE=PRINTER", "@PJL SET JOBATTR=\"@%s=%s\"", "@PJL EOJ"
};

// Page description language of the driver (feature "PDLKind").
enum : DWORD {
    PDL_KIND_PS = 0,
    PDL_KIND_PCL = 1,
    PDL_KIND_ZRN = 2,
};

// Job type codes (record member 17).
enum : int {
    JOB_TYPE_NORMAL = 0,
    JOB_TYPE_SECURE = 1,
    JOB_TYPE_SAMPLE = 2,
    JOB_TYPE_DELAYED = 3,
    JOB_TYPE_FAX = 4,
    JOB_TYPE_MAILBOX = 5,
    JOB_TYPE_FORM = 6,
};

// String rules: how a text from outside is checked (and maybe cut) before an item writes it.
enum : WORD {
    STRRULE_HOST_NAME = 1,      // CNAM
    STRRULE_USER_NAME = 2,      // JOAU
    STRRULE_ACNA_DOCNAME = 7,   // ACNA
    STRRULE_JOBNAME = 8,        // JOBNAME
    STRRULE_DNAME_DOCNAME = 9,  // DNAME comment
};
enum : DWORD {
    STRRULE_F_KEEP_DBCS = 0x8,        // a cut keeps double-byte pairs whole
    STRRULE_F_SBCS = 0x10,            // no double-byte lead bytes in the blank test
    STRRULE_F_LENGTH_ONLY = 0x10000,  // check the length only
    STRRULE_F_CUT = 0x20000,          // cut a text that is too long instead of rejecting it
    STRRULE_F_NO_BLANK = 0x40000,     // a text of blanks only is invalid
    STRRULE_F_NOT_EMPTY = 0x80000,    // an empty text is an error (UTF-8 check)
};
// Result codes of the rule checks.
enum : WORD {
    STRRULE_OK = 0,
    STRRULE_INVALID = 1,    // invalid characters, or blank
    STRRULE_TOO_SHORT = 2,
    STRRULE_TOO_LONG = 3,
    STRRULE_EMPTY = 4,
};

struct StringRule {
    WORD id;
    DWORD flags;
    WORD minimum;
    WORD maximum;
};
// The constant rule table; the last entry has id 0.
extern const std::array<StringRule, 6> kStringRules;

bool CheckStringRuleA(std::string& text, DWORD flags, WORD minimum, WORD maximum, WORD& result);
bool CheckStringRuleW(std::u16string& text, DWORD flags, WORD minimum, WORD maximum, WORD& result);
DWORD IsBlankString(const std::string& text, DWORD flags);  // 0x10000 when blank

// What every writer does to a value from outside (names, prompt answers, host names) before it
// goes into a line: the value ends at its first NUL, and every control character (below 0x20,
// and DEL) and double quote is removed, so that it can never end a quoted value, start a PJL
// line of its own, or leave PJL through an ESC that begins a Universal Exit Language sequence.
// The same goes for the characters that act as controls beyond ASCII (IsPjlControlChar).
inline bool IsPjlControlUnit(char16_t unit) { return unit < 0x20 || unit == 0x7F; }
// A character of a value that is removed: a control of C0 or C1 (U+0080 to U+009F, which a
// device reading its bytes as ISO 8859 takes as controls, CSI among them), DEL, the Unicode line
// and paragraph separators, the marks that turn the direction of the text (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069), which make a value show as other text, and the
// invisible characters that make two values look alike (U+200B, U+2060, U+FEFF).
inline bool IsPjlControlChar(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}
// An 8-bit value in the given code page (CP_UTF8, or the ANSI code page CP_ACP); without one, a
// value that is well-formed UTF-8 is taken as UTF-8, and any other as ANSI in which a UTF-8
// sequence of a control goes too. A byte 0x80 to 0x9F that is not part of a character of the
// code page goes in either case.
std::string SanitizePjlValue(const std::string& value, UINT codePage);
std::string SanitizePjlValue(const std::string& value);
std::u16string SanitizePjlValueW(const std::u16string& value);

class CJclMakerBase {
public:
    virtual ~CJclMakerBase() = default;                        // 0
    virtual bool MakeHeader(std::string& out) { return true; }   // 1
    virtual bool MakeTrailer(std::string& out) { return true; }  // 2
};

class CPJLItem {
public:
    CPJLItem(IDeviceModelMgr* manager, CJobInfo* jobInfo);
    CPJLItem(const CPJLItem&) = delete;
    CPJLItem& operator=(const CPJLItem&) = delete;
    virtual ~CPJLItem();                 // 0
    virtual void Write(std::string& out);  // 1: the base writes nothing

    std::string Make(DWORD mode, DWORD pdlKind);
    std::string MakeModeOnly(DWORD mode);
    std::string MakeWithData(DWORD mode, DWORD pdlKind, void* data);

    int GetJobTypeCode() const;

    void WritePjlSet(std::string& out, const char* key, const std::string& value, bool quoted);
    void WritePjlJobName(std::string& out, const std::u16string& name);
    void WriteRawJobAttr(std::string& out, const std::string& text);
    void WriteJobAttr(std::string& out, const char* key, const std::string& value);
    void WriteJobAttrW(std::string& out, const char* key, const std::u16string& value);

    bool CheckStringRule(WORD ruleId, std::u16string& text, WORD& result);
    bool SetStringRuleMaxLength(WORD ruleId, WORD maximum);
    bool IsPrintableAnsi(const std::u16string& text) const;
    bool CheckStringRuleUtf8(std::u16string& text, DWORD flags, WORD minimum, WORD maximum, WORD& result) const;

    bool GetSettingOrDefault(const std::string& feature, std::string& value);
    bool IsSetting(const std::string& feature, const std::string& value) const;

    // The decision tables of screening, colour processing and raster mode (pjlscreening.cpp):
    // the first row that the query satisfies writes its values.
    void SelectScreenEntry(std::string& out, const ScreenEntry* rows, size_t count, const ScreenQuery& query);
    void SelectColorProcessingEntry(std::string& out, const ColorProcessingEntry* rows,
                                    const ColorProcessingQuery& query);
    void SelectRasterEntry(std::string& out, const RasterEntry* rows, size_t count, const RasterQuery& query);

    // The device's words for the punch hole count, the punch edge and the staple position.
    // They use nothing of the item but its manager, so an item that holds only the manager can
    // answer them; each empties its output first and answers true with a word, or false.
    bool GetPunchHoleCountValue(std::string& value);
    bool GetPunchPositionValue(std::string& value);
    bool GetStaplePositionValue(std::string& value);
    bool IsMixSizePrintEnabled();
    bool IsLargeMixedPageSize();
    bool IsPortraitAfterNup();

    DWORD GetMode() const { return mode_; }
    DWORD GetPdlKind() const { return pdlKind_; }
    const std::string& GetLineEnd() const { return lineEnd_; }
    bool IsUtf8() const;

protected:
    // Formats one line into a bounded buffer and appends it with the line end. A line that does
    // not fit the buffer is left out whole, never cut in the middle of a value.
    void AppendLine(std::string& out, const char* format, ...);
    bool IsMixedSizePatternSecond();

    IDeviceModelMgr* manager_;
    CJobInfo* jobInfo_;
    DWORD mode_ = PJL_MODE_JOBATTR;
    DWORD pdlKind_ = PDL_KIND_PS;
    void* extraData_ = nullptr;
    std::string lineEnd_ = "\r\n";
    // The UTF-8 flag, read when first asked for (-1 until then): most items never write a text,
    // and an item is used at once after it is made, so the value is the one at construction.
    mutable signed char utf8_ = -1;
    std::array<StringRule, 6> rules_;
};

// The framing items.
class CPJLItem_UEL : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_JobMode : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_EnterLanguage : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_EOJ : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

// The steps of the header. One step may write several attributes ("ACID and ACEP").
enum class PjlItemId : WORD {
    // Framing and the common head and tail.
    UEL, StringCodeSet, DateTimeComments, DNameComment, JobMode, EnterLanguage, EOJ,
    // Job identity, accounting and held jobs.
    JCID, HostAddress, CNAM, NLPP, JOAU, JOEP, JOAD, DAID, ACID_ACEP, HeldJob, UserName, BANR, JCRQ,
    TABS, Fax, LUNA, MSCF, SFNA, SSNA,
    // Names of the job.
    ACNA, JobName, MDOC,
    // Job-information comment block.
    KwJobInfo,
    // Paper, duplex and input.
    TRCH, Duplex_Binding, SPSE, MSIP, APSP, IEXT, SPRT, INPT, SlipSheet, PaperDirection, PaperColorComment,
    // Finishing.
    JobOffset_OCSN, TRMR, SQFD, BKTP, FINISH, STAPLE, PUNCH, PNHN, FOLD, BKSG, BKLT, BKDN,
    // Rendering and quality.
    RenderMode, EconoMode, RET, ColorBalance, IREC, TRAP, DSHP, TGRT, GGRT, SBKP, AOTB, PBLK, GRGU, FSCM,
    // Image.
    Resolution_ImageMode, EMOD, Screens, CompressionUCR, GREN, IDFT, LWAD,
    // Output and other comments.
    MSDA, FACE, OutBin_PODR, Copies_QTY, TABD, TPIC, DIND_DIBB_DIBK, PerfectBinding,
    Count
};

using PjlItemFactory = std::unique_ptr<CPJLItem> (*)(IDeviceModelMgr* manager, CJobInfo* jobInfo);

// Which factory makes the item of each step.
class CPjlItemTable {
public:
    CPjlItemTable() { factories_.fill(nullptr); }
    void Register(PjlItemId id, PjlItemFactory factory) { factories_[static_cast<size_t>(id)] = factory; }
    PjlItemFactory Find(PjlItemId id) const {
        return id < PjlItemId::Count ? factories_[static_cast<size_t>(id)] : nullptr;
    }
    // The process-wide table with every item of the system (made on first use).
    static const CPjlItemTable& Standard();

private:
    std::array<PjlItemFactory, static_cast<size_t>(PjlItemId::Count)> factories_;
};

// Adds a factory that makes an item of class T.
template <class T>
std::unique_ptr<CPJLItem> MakePjlItem(IDeviceModelMgr* manager, CJobInfo* jobInfo) {
    return std::make_unique<T>(manager, jobInfo);
}

// The groups of items. Each adds its own steps' factories.
void AddFramingPjlItems(CPjlItemTable& table);  // UEL, JobMode, EnterLanguage, EOJ
// Job identity, accounting, held jobs, fax, login name and the account domain and customer
// names: JCID, HostAddress, CNAM, NLPP, JOAU, JOEP, JOAD, DAID, ACID_ACEP, HeldJob, UserName,
// BANR, JCRQ, TABS, Fax, LUNA, MSCF, SFNA, SSNA.
void AddJobIdentityPjlItems(CPjlItemTable& table);
// The job-information comment block for PostScript: KwJobInfo.
void AddJobInfoCommentPjlItems(CPjlItemTable& table);
// Image quality and colour: RenderMode, EconoMode, RET, ColorBalance, IREC, TRAP, DSHP, TGRT,
// GGRT, SBKP, AOTB, PBLK, GRGU, FSCM.
void AddImageQualityPjlItems(CPjlItemTable& table);
// Screening, colour processing and raster mode: Screens, CompressionUCR, Resolution_ImageMode,
// GREN, IDFT, LWAD, EMOD.
void AddScreeningPjlItems(CPjlItemTable& table);
// Names of the job: ACNA, JobName, MDOC.
void AddJobNamePjlItems(CPjlItemTable& table);
// Output, copies, comments and code set: StringCodeSet, DateTimeComments, DNameComment,
// OutBin_PODR, Copies_QTY, MSDA, FACE, TABD, TPIC, DIND_DIBB_DIBK.
void AddOutputPjlItems(CPjlItemTable& table);
// Paper path: TRCH, Duplex_Binding, SPSE, MSIP, APSP, IEXT, SPRT, INPT, SlipSheet,
// PaperDirection, PaperColorComment.
void AddPaperPjlItems(CPjlItemTable& table);
// Finishing, booklet and folding: JobOffset_OCSN, TRMR, SQFD, BKTP, FINISH, STAPLE, PUNCH, PNHN,
// FOLD, BKSG, BKLT, BKDN.
void AddFinishingPjlItems(CPjlItemTable& table);
// Perfect binding: PerfectBinding.
void AddPerfectBindingPjlItems(CPjlItemTable& table);
// Every group of the system, in pjlitemgroups.cpp.
void AddStandardPjlItems(CPjlItemTable& table);

class CPJLMaker : public CJclMakerBase {
public:
    CPJLMaker(IDeviceModelMgr* manager, CJobInfo* jobInfo);
    // With a table of items of the caller's choosing (the standard table otherwise).
    CPJLMaker(IDeviceModelMgr* manager, CJobInfo* jobInfo, const CPjlItemTable& table);
    ~CPJLMaker() override = default;
    bool MakeHeader(std::string& out) override;
    bool MakeTrailer(std::string& out) override;

    void ReadPDLKind();
    void SetMode(DWORD mode) { mode_ = mode; }
    DWORD GetMode() const { return mode_; }
    DWORD GetPdlKind() const { return pdlKind_; }
    void SetBookletCount(int32_t* count) { bookletCount_ = count; }

private:
    enum class How { Make, ModeOnly, WithData };
    void Run(std::string& out, PjlItemId id, How how);

    IDeviceModelMgr* manager_;
    CJobInfo* jobInfo_;
    const CPjlItemTable* table_;
    DWORD mode_ = PJL_MODE_JOBATTR;
    DWORD pdlKind_ = PDL_KIND_PS;
    int32_t* bookletCount_ = nullptr;
};

}  // namespace Kwpf
