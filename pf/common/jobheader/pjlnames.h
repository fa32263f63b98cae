// Job-header items of the job's names: the name under which a held job is stored (JOBNAME),
// the job name attribute (ACNA) and the document's place in a sequence (MDOC). The names come
// from the document name the spooler gave the job, from the stored-job settings or from the
// outside authentication prompt, cut to the length and character set the device takes.
#pragma once
#include <windows.h>

#include <string>

#include "jobheader/jobheader.h"

namespace Kwpf {

// What the name items share: the feature that holds the device's name limits, the limits and
// the document name with its length as the device counts it.
class CPJLNameItem : public CPJLItem {
public:
    using CPJLItem::CPJLItem;

protected:
    // "PJLInfo", or "MFPJLInfo_Ponly" on a printer-only device that names documents the way
    // its multi-function relatives do.
    std::string GetLimitFeature();
    // The "*MaxLength:" of an option of the limit feature; false when it cannot be read.
    bool ReadNameLimit(const std::string& limitFeature, const char* option, WORD& limit);
    // The document name of the job (empty when it cannot be had).
    std::u16string ReadDocumentName();
    // UTF-16 units with the UTF-8 flag, else bytes in the device code page; false when the
    // text cannot be converted.
    bool GetNameLength(const std::u16string& name, size_t& length);
    // A printer-only device that does not follow the multi-function naming leaves a name over
    // the limit out instead of cutting it.
    bool IsOverLimitOnPrinter(size_t length, WORD limit);
    // Whether the device takes every character of the name in the option's ranges.
    bool PassesCharacterCheck(const std::string& feature, const char* option, const std::u16string& name);
    bool IsFeatureSetKw();
};

class CPJLItem_JOBNAME : public CPJLNameItem {
public:
    using CPJLNameItem::CPJLNameItem;
    void Write(std::string& out) override;
};

class CPJLItem_ACNA : public CPJLNameItem {
public:
    using CPJLNameItem::CPJLNameItem;
    void Write(std::string& out) override;
};

class CPJLItem_MDOC : public CPJLItem {
public:
    using CPJLItem::CPJLItem;
    void Write(std::string& out) override;
};

}  // namespace Kwpf
