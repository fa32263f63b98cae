// Special pages of a job: front and back covers, inserted sheets and exception pages. Each is an
// element that keeps its settings as option names of the description's features, plus a few
// numbers (custom size in tenths of a millimetre, page numbers, a sheet count). An element is
// owned by exactly one list and produces the three texts the special-pages list shows for it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;

using SPKind = int32_t;
enum : SPKind {
    SP_KIND_FRONT_COVER = 1,
    SP_KIND_BACK_COVER = 2,
    SP_KIND_INSERT = 3,
    SP_KIND_EXCEPTION = 4,
    SP_KIND_NONE_OR_MIXED = 5,  // selection only: nothing selected, or several kinds
};

// Row selection state of an element in the list view.
enum : int { SP_SELECT_NONE = 0, SP_SELECT_SELECTED = 2 };

// Resource strings of the element texts.
enum : UINT {
    IDS_SP_FRONT_COVER_POSITION = 54435,
    IDS_SP_BACK_COVER_POSITION = 54436,
    IDS_SP_COVER_KIND = 54437,
    IDS_SP_INSERT_SHEETS = 54438,
    IDS_SP_INSERT_KIND = 54439,
    IDS_SP_EXCEPTION_KIND = 54440,
    IDS_SP_CUSTOM_COLOR = 54444,
    IDS_SP_CUSTOM_TYPE = 54445,
};

class CSPElement {
public:
    CSPElement(std::string paperSize, std::string paperColor, std::string paperType, std::string units,
               int customLength, int customWidth, SPKind kind, int selectState);
    CSPElement(const CSPElement&) = default;
    CSPElement& operator=(const CSPElement&) = delete;

    virtual ~CSPElement();                                            // 0
    virtual SPKind GetKind() const;                                   // 1
    virtual std::string GetCoverOptions() const;                      // 2
    virtual std::string GetPaperSize() const;                         // 3
    virtual std::string GetPaperColor() const;                        // 4
    virtual std::string GetPaperType() const;                         // 5
    virtual std::string GetPrintingOptions() const;                   // 6
    virtual std::string GetInsertOptions() const;                     // 7
    virtual std::string GetExceptionDuplex() const;                   // 8
    virtual std::string GetTray() const;                              // 9
    virtual int GetCustomLength() const;                              // 10
    virtual int GetCustomWidth() const;                               // 11
    virtual std::string GetUnits() const;                             // 12
    virtual int GetQuantity() const;                                  // 13
    virtual int GetInsertPage() const;                                // 14
    virtual int GetFirstPage() const;                                 // 15
    virtual int GetLastPage() const;                                  // 16
    virtual std::u16string GetPositionText(IDataMgr* dataMgr) const;  // 17
    virtual std::u16string GetKindText(IDataMgr* dataMgr) const;      // 18
    virtual std::u16string GetSettingsText(IDataMgr* dataMgr) const;  // 19
    virtual int GetSelectState() const;                               // 20
    virtual void SetSelectState(int state);                           // 21
    virtual void SetFirstPage(int page);                              // 22
    virtual void SetLastPage(int page);                               // 23
    virtual void SetInsertPage(int page);                             // 24
    virtual void SetQuantity(int quantity);                           // 25
    virtual void SetPaperSize(const std::string& size);               // 26
    virtual void SetPaperColor(const std::string& color);             // 27
    virtual void SetPaperType(const std::string& type);               // 28
    virtual void SetExceptionDuplex(const std::string& duplex);       // 29
    virtual void SetPrintingOptions(const std::string& options);      // 30
    virtual void SetInsertOptions(const std::string& options);        // 31
    virtual void SetTray(const std::string& tray);                    // 32
    virtual void SetCustomLength(int length);                         // 33
    virtual void SetCustomWidth(int width);                           // 34
    virtual void Reserved();                                          // 35
    virtual bool Differs(const CSPElement* other) const;              // 36
    virtual CSPElement* Clone() const = 0;                            // 37

protected:
    // The paper part of the settings text: size, colour and type with the tab suffix.
    std::u16string PaperText(IDataMgr* dataMgr) const;

    std::string paperSize_;
    std::string paperColor_;
    std::string paperType_;
    std::string units_;
    int customLength_;
    int customWidth_;
    const SPKind kind_;
    int selectState_;
};

class CSP_CoverElement : public CSPElement {
public:
    CSP_CoverElement(std::string coverOptions, std::string paperSize, std::string paperColor, std::string paperType,
                     std::string printingOptions, std::string tray, std::string units, int customLength,
                     int customWidth, SPKind kind, int selectState);
    ~CSP_CoverElement() override;
    std::string GetCoverOptions() const override;
    std::string GetPrintingOptions() const override;
    std::string GetTray() const override;
    std::u16string GetPositionText(IDataMgr* dataMgr) const override;
    std::u16string GetKindText(IDataMgr* dataMgr) const override;
    std::u16string GetSettingsText(IDataMgr* dataMgr) const override;
    void SetPrintingOptions(const std::string& options) override;
    void SetTray(const std::string& tray) override;
    bool Differs(const CSPElement* other) const override;
    CSPElement* Clone() const override;
    virtual void SetCoverOptions(const std::string& options);  // 38

private:
    std::string coverOptions_;
    std::string printingOptions_;
    std::string tray_;
};

class CSP_InsertElement : public CSPElement {
public:
    CSP_InsertElement(std::string insertOptions, std::string paperSize, std::string paperColor,
                      std::string paperType, std::string tray, std::string units, int quantity, int page,
                      int customLength, int customWidth, int selectState);
    ~CSP_InsertElement() override;
    std::string GetInsertOptions() const override;
    std::string GetTray() const override;
    int GetQuantity() const override;
    int GetInsertPage() const override;
    int GetFirstPage() const override;
    std::u16string GetPositionText(IDataMgr* dataMgr) const override;
    std::u16string GetKindText(IDataMgr* dataMgr) const override;
    std::u16string GetSettingsText(IDataMgr* dataMgr) const override;
    void SetInsertPage(int page) override;
    void SetQuantity(int quantity) override;
    void SetInsertOptions(const std::string& options) override;
    void SetTray(const std::string& tray) override;
    bool Differs(const CSPElement* other) const override;
    CSPElement* Clone() const override;

private:
    std::string insertOptions_;
    std::string tray_;
    int quantity_;
    int page_;
};

class CSP_ExceptionElement : public CSPElement {
public:
    CSP_ExceptionElement(std::string paperSize, std::string paperColor, std::string paperType, std::string units,
                         int customLength, int customWidth, std::string duplex, int firstPage, int lastPage,
                         int selectState);
    ~CSP_ExceptionElement() override;
    std::string GetExceptionDuplex() const override;
    int GetFirstPage() const override;
    int GetLastPage() const override;
    std::u16string GetPositionText(IDataMgr* dataMgr) const override;
    std::u16string GetKindText(IDataMgr* dataMgr) const override;
    std::u16string GetSettingsText(IDataMgr* dataMgr) const override;
    void SetFirstPage(int page) override;
    void SetLastPage(int page) override;
    void SetExceptionDuplex(const std::string& duplex) override;
    bool Differs(const CSPElement* other) const override;
    CSPElement* Clone() const override;

private:
    std::string duplex_;
    int firstPage_;
    int lastPage_;
};

using SPElementList = std::vector<std::unique_ptr<CSPElement>>;

// The suffix a tab paper type gets: "(", the current number in sequence, ")" as the
// description names the parentheses. Empty for every other type.
std::u16string GetTabSuffix(const std::string& paperType, IDataMgr* dataMgr);

// "210,0 x 297,0 mm" and the like: a custom size (tenths of a millimetre) in the units the
// element shows, with the description's decimal separator. Empty for unknown units.
std::u16string FormatCustomSize(int width, int length, const std::string& units, IDataMgr* dataMgr);

}  // namespace Kwpf
