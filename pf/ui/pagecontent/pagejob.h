// What the page content of a Unidrv job and the document events share: the private escapes to
// the family's Unidrv rendering plug-in with the page record it answers, the size of the header
// and footer block, and the test of a device attribute of the description.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class IDeviceModelMgr;

// Escapes to the Unidrv rendering plug-in of the driver family (ExtEscape on the printer DC).
enum PclPrivateEscape : DWORD {
    PCLESC_PAGE_INFO = 0x5001,             // in: last-page flag; out: PclPageRecord
    PCLESC_WATERMARK_BRACKET = 0x5003,     // in: 1 before, 0 after the watermark drawing; out: 4
    PCLESC_WATERMARK_OFFSET = 0x5004,      // in: x, y of a placed watermark
    PCLESC_READ_HEADER_FOOTER = 0x5006,    // out: the 768-byte header and footer block
    PCLESC_WRITE_HEADER_FOOTER = 0x5007,   // in: the 768-byte header and footer block
    PCLESC_HEADER_FOOTER_BRACKET = 0x5008, // in: 1 before, 0 after the header and footer; out: 4
    PCLESC_PAGE_NUMBER = 0x500D,           // out: the current page number
    PCLESC_DEVICE_STATE = 0x5028,          // out: 12-byte device state
    PCLESC_QRZ_DEVICE_DATA = 0x502E,       // in: 16-bit 0 (size) or 1 (data); out: size or data
    PCLESC_EXTRA_DEVICE_DATA = 0x5034,     // as 0x502E, further device data
    PCLESC_JOB_ID = 0x5043,                // out: the spooler job id
    PCLESC_ADDED_PAGE = 0x5044,            // in: 1 after StartPage of an added page, 0 after its EndPage
};

// The answer of PCLESC_PAGE_INFO.
struct PclPageRecord {
    LONG moreWatermark;  // a further drawing is wanted (at the document end on an added page)
    LONG drawWatermark;  // draw the watermark on this page
    LONG headerFooter;   // print header and footer
    RECT first;          // device units
    RECT second;
};
static_assert(sizeof(PclPageRecord) == 44, "page record");

constexpr DWORD kHeaderFooterBlockSize = 768;

// True when the description's global attribute "*<name>:" reads exactly "True".
bool IsDeviceAttributeTrue(IDeviceModelMgr* manager, const std::string& name);

}  // namespace Kwpf
