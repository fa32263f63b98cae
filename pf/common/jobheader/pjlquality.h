// Job-header items of image quality and colour: output colour, toner saving, image
// enhancement, colour balance, smoothing, trapping, MTF correction, skipping of blank pages,
// barcode mode, print as gray, gray guarantee and transparent processing. Apart from the output
// colour (RENDERMODE), which every page description language gets, they are written for the PCL
// and ZRN kinds only.
#pragma once
#include <windows.h>

#include <string>

#include "jobheader/jobheader.h"

namespace Kwpf {

// Shared by the item groups of image quality, screening, job names and output.

// The current option of a feature; false (and an empty value) when it cannot be read.
bool ReadPjlSetting(IDeviceModelMgr* manager, const char* feature, std::string& value);
// Whether the constraints leave the feature selectable. A manager without a constraint engine
// has nothing that could make it unselectable.
bool IsPjlFeatureSelectable(IDeviceModelMgr* manager, const char* feature);

// The quality items' common base: the two gates of the group.
class CPJLQualityItem : public CPJLItem {
public:
    using CPJLItem::CPJLItem;

protected:
    // Nothing for PostScript, fax and form jobs.
    bool PassesStandardGate() const;
    // Nothing for PostScript and form jobs; fax jobs pass.
    bool PassesNoFormGate() const;
    bool Read(const char* feature, std::string& value) { return ReadPjlSetting(manager_, feature, value); }
    // "On" gives "ON", "Off" gives "OFF"; anything else (or nothing readable) no line.
    void WriteOnOffAttr(std::string& out, const char* key, const char* feature);
    // "Off" gives "OFF"; "On" gives "ON" when the feature is selectable, else "OFF"; other
    // values give `other` (no line when null); nothing readable gives no line.
    void WriteSelectableOnOff(std::string& out, const char* key, const char* feature, const char* other,
                              bool setLine);
};

class CPJLItem_RENDERMODE : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_ECONOMODE : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_RET : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
// AJCH to AJKL: the colour balance, one attribute per density of each toner.
class CPJLItem_AJCH : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_IREC : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_TRAP : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_DSHP : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_TGRT : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_GGRT : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_SBKP : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_AOTB : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_PBLK : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_GRGU : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};
class CPJLItem_FSCM : public CPJLQualityItem {
public:
    using CPJLQualityItem::CPJLQualityItem;
    void Write(std::string& out) override;
};

}  // namespace Kwpf
