// TrueType font substitution: which printer-resident font prints in place of each TrueType
// face, or that the face is downloaded unchanged. Under the PostScript core the table belongs
// to the core and is reached through the data manager; under Unidrv the plug-in keeps it in
// printer data ("FontSubTable", "FontSubTableSize").
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;

// The pseudo-feature whose display name is the text of "no substitution".
extern const char kDontSubstitute[];  // "DontSubstiture"
extern const char16_t kFontSubTableValue[];      // "FontSubTable"
extern const char16_t kFontSubTableSizeValue[];  // "FontSubTableSize"

using FontSubstTable = std::map<std::u16string, std::u16string>;

class CFontSubstitute {
public:
    CFontSubstitute(IDataMgr* dataMgr, HANDLE printer);
    CFontSubstitute(const CFontSubstitute&) = delete;
    CFontSubstitute& operator=(const CFontSubstitute&) = delete;

    virtual ~CFontSubstitute();
    virtual HRESULT GetDeviceFonts(std::vector<std::u16string>& fonts);
    virtual HRESULT GetTrueTypeFonts(std::vector<std::u16string>& fonts);
    virtual HRESULT GetSubstitution(const std::u16string& face, std::u16string& deviceFont);
    virtual HRESULT SetSubstitution(const std::u16string& face, const std::u16string& deviceFont);
    virtual void Save();
    virtual void Load();
    virtual void BuildDefaultTable();
    virtual void GetTable(FontSubstTable& table);
    virtual void SetTable(const FontSubstTable& table);
    virtual void AddTrueTypeFont(const std::u16string& face);
    virtual void EnumFonts();

protected:
    // The display text of "no substitution"; false when the description has none.
    bool GetDontSubstituteText(std::u16string& text);
    static void SortUnique(std::vector<std::u16string>& list);

    IDataMgr* dataMgr_;
    HANDLE printer_;
    HDC screen_;
    std::vector<std::u16string> trueTypeFonts_;
};

class CFontSubstitutePS : public CFontSubstitute {
public:
    CFontSubstitutePS(IDataMgr* dataMgr, HANDLE printer);
    ~CFontSubstitutePS() override;
    HRESULT GetDeviceFonts(std::vector<std::u16string>& fonts) override;
    HRESULT GetSubstitution(const std::u16string& face, std::u16string& deviceFont) override;
    HRESULT SetSubstitution(const std::u16string& face, const std::u16string& deviceFont) override;
    void Save() override;
    void EnumFonts() override;
    virtual void AddDeviceFont(const std::u16string& name);

    const std::vector<std::u16string>& GetDeviceFontList() const { return deviceFonts_; }

private:
    HDC infoContext_ = nullptr;
    std::vector<std::u16string> deviceFonts_;
};

class CFontSubstituteUni : public CFontSubstitute {
public:
    CFontSubstituteUni(IDataMgr* dataMgr, HANDLE printer);
    ~CFontSubstituteUni() override;
    HRESULT GetDeviceFonts(std::vector<std::u16string>& fonts) override;
    HRESULT GetSubstitution(const std::u16string& face, std::u16string& deviceFont) override;
    HRESULT SetSubstitution(const std::u16string& face, const std::u16string& deviceFont) override;
    void Save() override;
    void Load() override;
    void BuildDefaultTable() override;
    void GetTable(FontSubstTable& table) override;
    void SetTable(const FontSubstTable& table) override;
    void EnumFonts() override;

    // Device fonts' display names and XFM names: direction 0 maps display name to XFM name,
    // direction 1 the other way.
    HRESULT BuildFontNameMap(int direction, std::map<std::u16string, std::u16string>& map);

private:
    FontSubstTable table_;
};

// A new substitution object for the printer's core (the caller deletes it), with its font
// lists enumerated.
CFontSubstitute* CreateFontSubstitute(IDataMgr* dataMgr, HANDLE printer);

}  // namespace Kwpf
