// Job-header items of the paper path for the PCL and ZRN kinds: automatic tray choice, duplex
// and binding edge, the substitute tray, the media of the bypass tray and of the job, image
// extension, separator sheets, the input tray, interleaved sheets, the bypass feed direction
// and the paper colour. None of them writes anything in a PostScript header.
#pragma once
#include <windows.h>

#include <array>
#include <string>

#include "jobheader/pjlgate.h"

namespace Kwpf {

// One row of the media table: a paper-type option and the device's media keyword.
struct PjlMediaRow {
    const char* option;
    const char* device;
};

// Paper-type options to the device's media keywords, searched top to bottom.
extern const std::array<PjlMediaRow, 91> PJLMediaTable;

// The device keyword of a paper-type option, or nullptr when no row lists it. The row of
// "EnvelopeBackside" counts only with withEnvelopeBackside (the bypass tray's media).
const char* FindPjlMedia(const std::string& option, bool withEnvelopeBackside);

class CPJLItem_TRCH : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_DUPLEX : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_SPSE : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_MSIP : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_APSP : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_IEXT : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_INPT : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_SLIPSHEET : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
    // The tray of the interleaved sheets, when "OHPPaperTray" names one the device knows.
    void WriteFeeder(std::string& out);
};

class CPJLItem_PAPERDIRECTION : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_SPRT : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

class CPJLItem_PaperColor : public CPJLGatedItem {
public:
    using CPJLGatedItem::CPJLGatedItem;
    void Write(std::string& out) override;
};

}  // namespace Kwpf
