// Job-header items of where and how the sheets leave the device and a few descriptive lines:
// output bin and page order, copies and who collates, the date, time and document-name
// comments of PCL jobs, the character set of the header's texts, the rotation of mixed-size
// sheets, the output face, tab stock in the interposer, the device-side preview and the
// booklet layout.
#pragma once
#include <windows.h>

#include <string>

#include "jobheader/jobheader.h"

namespace Kwpf {

// The character-set word of a code page ("CP1252", "ISO88591" ...); null for a code page the
// device does not know.
const char* GetPjlCodeSetName(UINT codePage);

class CPJLItem_OUTBIN : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_COPIES : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
// The "@PJL COMMENT DATE=" and "@PJL COMMENT TIME=" lines of the local time.
class CPJLItem_Date : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
// The "@PJL COMMENT DNAME=" line of the document name.
class CPJLItem_DName : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_StringCodeSet : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_MSDA : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_FACE : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
    // Whether face-up output is allowed for coil punching on the job's paper type.
    bool IsFaceUpAllowedForCoilPunch();
};
class CPJLItem_TABD : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
class CPJLItem_TPIC : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};
// DIND, DIBB and DIBK: the booklet's orientation, binding edge and subsets.
class CPJLItem_DIND : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

}  // namespace Kwpf
