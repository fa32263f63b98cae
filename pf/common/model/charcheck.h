// The device's character-code check: whether a text the user typed for the printer can be
// written in the device's code page and uses only the code ranges the device accepts.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace Kwpf {

// What the check needs of the device model manager: the current option of a feature and the
// attribute lists of a feature or an option ("*MinMaxSb:" and the other code-range keywords
// answer from the "*CodeRange:" block, "*CodePage:" from the option). The list operations
// append; S_OK when the attribute could be read.
class ICharCheckSource {
public:
    virtual ~ICharCheckSource() = default;
    virtual HRESULT GetOptionString(const std::string& feature, std::string& option) = 0;
    virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                            std::vector<std::string>& values) = 0;
    virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                           const std::string& attribute, std::vector<std::string>& values) = 0;
};

// The code page the device expects texts in: the "*CodePage:" of the current "pfsst_FeatureSet"
// option, else the ANSI code page.
UINT GetDeviceCodePageFrom(ICharCheckSource* model);
// Whether the model sends its PJL texts as UTF-8 ("pfsst_PJLUTF8" is "On").
bool IsPjlUtf8EnabledFrom(ICharCheckSource* model);

// The code ranges and inhibited characters of one feature (or one option of a feature). A text
// that cannot be converted or checked does not pass.
class CCheckStringCode {
public:
    CCheckStringCode(ICharCheckSource* model, const std::string& feature);
    CCheckStringCode(ICharCheckSource* model, const std::string& feature, const std::string& option);
    CCheckStringCode(const CCheckStringCode&) = delete;
    CCheckStringCode& operator=(const CCheckStringCode&) = delete;

    virtual ~CCheckStringCode() = default;

    // Reads the keyword's lists into bytes (the list is emptied first).
    void LoadByteList(const char* keyword, std::vector<BYTE>& bytes, bool optionForm);
    bool IsInDbcsRange(BYTE lead, BYTE trail) const;
    // The check in the ANSI code page, double-byte characters not checked.
    bool CheckAnsi(const std::u16string& text) const;
    // singleByteOnly: the box takes no double-byte characters.
    bool Check(const std::u16string& text, bool singleByteOnly) const;

    const std::vector<BYTE>& SingleByteRanges() const { return singleByteRanges_; }
    const std::vector<BYTE>& InhibitedSingleBytes() const { return inhibitedSingleBytes_; }
    const std::vector<BYTE>& DoubleByteRanges() const { return doubleByteRanges_; }
    const std::vector<BYTE>& InhibitedDoubleBytes() const { return inhibitedDoubleBytes_; }

private:
    void LoadAll(bool optionForm);
    bool SingleBytePasses(BYTE byte) const;

    std::vector<BYTE> singleByteRanges_;
    std::vector<BYTE> inhibitedSingleBytes_;
    std::vector<BYTE> doubleByteRanges_;
    std::vector<BYTE> inhibitedDoubleBytes_;
    ICharCheckSource* model_;
    std::string feature_;
    std::string option_;
};

// One attribute string ("0x20,0x7E") as bytes, appended; zeros and malformed items add nothing.
void ParseHexByteList(const std::string& text, std::vector<BYTE>& bytes);

}  // namespace Kwpf
