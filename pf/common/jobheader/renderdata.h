// What the configuration plug-in hands the rendering plug-ins at print time: the private escape
// codes with their input and output records, and the job data stream (a header, tagged items and
// an end marker) that travels by escape or in the job information file. Both sides include this
// one header so the writer and the readers agree on every number and layout.
//
// All integers are little-endian 32-bit unless a field says otherwise. Escape buffers belong to
// the sender for the duration of the call.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Kwpf {

// ---- Private escapes ------------------------------------------------------------------------

// Escape numbers (ExtEscape on the printer device context). The four bytes of the first six read
// as letters.
enum PrivateEscapeCodes : DWORD {
    ESC_WRITE_JOB_DATA = 0x78657257,      // input: a job data stream; no output
    ESC_RESERVED_0x78657258 = 0x78657258, // never sent
    ESC_START_DOC = 0x78657259,           // input: EscStartDocInput {1, 0}; no output
    ESC_QUERY = 0x7865725A,               // input: EscQueryInput (exactly 8 bytes); output per id
    ESC_OPEN_JOB_DATA_FILE = 0x7865725B,  // input: wide file name with its terminating zero
    ESC_PAGE_POSTSCRIPT = 0x7865725C,     // input: PagePostScriptBlock (65,548 bytes)
    ESC_KWPV = 0x4B575056,                // input: kKwpvMarker, then a serialised job record
    ESC_FORM_QUEUE_NOTICE = 0x502B,       // input: 32-bit 1 (form job on a shared network queue)
};

// First word of an ESC_KWPV input ("KWPS").
constexpr DWORD kKwpvMarker = 0x4B575053;

// ESC_QUERY ids.
enum EscQueryId : DWORD {
    ESC_QUERY_DOC_ANNOUNCED = 2,  // 8-byte output: 2 when ESC_START_DOC was seen for the document
    ESC_QUERY_DEVMODE_UNI = 3,    // the renderer's DEVMODE, Unidrv form of the core's private part
    ESC_QUERY_DEVMODE_PS = 4,     // the renderer's DEVMODE, PostScript form of the core's part
    ESC_QUERY_SETTINGS = 5,       // the last settings item (0x2001) the renderer received
    ESC_QUERY_DOC_STATE = 6,      // 8-byte output: 1 when the renderer's document state is 2 or 3
};

// Answer word of ESC_QUERY_DOC_ANNOUNCED when ESC_START_DOC has been received.
constexpr DWORD kEscQueryDocAnnounced = 2;
// Answer word of ESC_QUERY_DOC_STATE when the document state is 2 or 3.
constexpr DWORD kEscQueryDocStateRunning = 1;

struct EscQueryInput {
    DWORD id;
    DWORD reserved;  // 0
};
static_assert(sizeof(EscQueryInput) == 8, "ESC_QUERY input");

struct EscQueryAnswer {
    DWORD value;
    DWORD reserved;
};
static_assert(sizeof(EscQueryAnswer) == 8, "ESC_QUERY 8-byte answer");

struct EscStartDocInput {
    DWORD announce;  // 1
    DWORD reserved;  // 0
};
static_assert(sizeof(EscStartDocInput) == 8, "ESC_START_DOC input");

// Where the core's private part keeps the 16-bit offset of the plug-in's private block, by the
// form of the core (ESC_QUERY ids 4 and 3, and the separate data job).
constexpr DWORD kPsCoreBlockOffsetAt = 114;   // valid when dmDriverExtra > 116
constexpr DWORD kUniCoreBlockOffsetAt = 8;    // valid when dmDriverExtra > 10

// The smallest DEVMODE answer the configuration side accepts (the public part alone is 220).
constexpr DWORD kMinRendererDevmodeSize = 220;

// ESC_PAGE_POSTSCRIPT record. The text is at most kPageTextMax bytes and always zero-terminated;
// longer texts go in several blocks, the first with continuation 0 (the receiver replaces the
// text it keeps for the injection point), later ones with 1 (the receiver appends).
constexpr DWORD kPageTextMax = 65535;
constexpr DWORD kPageBlockVersion = 0x00010000;
#pragma pack(push, 1)
struct PagePostScriptBlock {
    DWORD continuation;    // 0 first block, 1 later blocks
    DWORD version;         // kPageBlockVersion
    WORD injectionPoint;   // PSINJECT_ENDSETUP 17, PSINJECT_ENDPAGESETUP 102, PSINJECT_SHOWPAGE 105
    WORD pageIndex;        // 0 for the document's first page
    char text[kPageTextMax + 1];
};
#pragma pack(pop)
static_assert(sizeof(PagePostScriptBlock) == 65548, "page block size");

// ---- Job data stream ------------------------------------------------------------------------

constexpr DWORD kJobDataStreamMarker = 0xFFFFFFFE;  // -2
constexpr DWORD kJobDataHeaderSize = 12;             // version, count, item area length
constexpr DWORD kJobDataVersion = 0x00010000;
constexpr DWORD kJobDataEndTag = 0xFFFFFFFF;         // -1, followed by one zero word
constexpr DWORD kJobDataFixedSize = 28;              // 20 of header + 8 of end
constexpr DWORD kJobDataItemHeaderSize = 8;          // tag, size

enum JobDataStreamTag : DWORD {
    JDS_JOB_INFO = 0x1002,              // serialised CJobInfo (magic KwJI, version 2)
    JDS_SETTINGS = 0x2001,              // feature\0option\0 ... \0
    JDS_FAX_COVER_SHEET = 0x2003,       // cover-sheet buffer block: length, capacity, code
    JDS_HEADER_FOOTER = 0x2004,         // 768-byte header and footer block (Unidrv kind)
    JDS_QRZ_SETTINGS = 0x2005,          // security-watermark settings bytes (Unidrv kind)
    JDS_QRZ_DEVICE = 0x2006,            // security-watermark device bytes (Unidrv kind)
    JDS_QRZ_OUTPUTS = 0x2007,           // 8 bytes: 1, number of outputs (Unidrv kind)
    JDS_DEVICE_STATE = 0x2008,          // 12-byte device state (Unidrv kind)
    JDS_UNI_EXTRA = 0x2009,             // answer of escape 0x5034 (Unidrv kind)
};

// An item's data rounded up to a multiple of 4.
constexpr DWORD RoundJobDataSize(DWORD size) { return (size + 3u) & ~3u; }

// The collector of one job data stream: items are added in the order they should be read, then
// the stream is built once. The built stream lives until the next added item or the object's end.
class CRenderSendData {
public:
    CRenderSendData() = default;
    CRenderSendData(const CRenderSendData&) = delete;
    CRenderSendData& operator=(const CRenderSendData&) = delete;

    virtual ~CRenderSendData();
    // Copies the data (size bytes, padded with zeros to a multiple of 4) as a new item; returns
    // the size. A size of 0, or a null data pointer, adds nothing and returns 0.
    virtual DWORD AddItem(DWORD tag, DWORD size, const void* data);
    // The stream's total size (also through *size) and the stream through *stream; 0 when either
    // argument is null or nothing was added.
    virtual DWORD Build(DWORD* size, const BYTE** stream);

    DWORD GetItemCount() const { return static_cast<DWORD>(items_.size()); }
    DWORD GetDataLength() const { return dataLength_; }

private:
    struct Item {
        DWORD tag;
        DWORD size;
        std::vector<BYTE> data;  // rounded size
    };
    DWORD dataLength_ = 0;
    std::vector<BYTE> built_;
    std::vector<Item> items_;
    bool changed_ = false;
};

// Walks a job data stream: checks the header (at least 16 bytes, marker -2, header size above 11,
// version above 0xFFFF, count not negative) and calls visit(tag, size, data) for each item up to
// the end tag; unknown tags are the visitor's to skip. Returns the bytes up to and including the
// end tag's zero word (or up to the end tag when the stream ends there), or -1 when the header
// is bad or an item runs past the end. Items before the fault have been visited.
using JobDataVisitor = std::function<void(DWORD tag, DWORD size, const BYTE* data)>;
long long WalkJobDataStream(const BYTE* stream, size_t length, const JobDataVisitor& visit);

}  // namespace Kwpf
