// The binding of a control to one feature: the feature's name, title and display state, and by
// kind its options with their states, a text with its length limits or a number with its value
// limits. Controls read, write and change their setting only through their binding.
#pragma once
#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;
class ICstHandler;
class CCstMessageCreator;

// Display states of a feature or an option as the controls show them.
enum DisplayState : int {
    kStateNormal = 0,
    kStateSilentChange = 1,
    kStateChange = 2,
    kStateSelection = 3,
    kStateMarked = 4,
    kStateNotAllowed = 5,
    kStateChecked = 6,
    kStateDisabled = 7,
    kStateHidden = 8,
};

class CDspInfo {
public:
    CDspInfo(IDataMgr* dataMgr, ICstHandler* handler) : m_dataMgr(dataMgr), m_cstHandler(handler) {}
    CDspInfo(const CDspInfo&) = delete;
    CDspInfo& operator=(const CDspInfo&) = delete;

    // Chooses the kind from the description: options with "*MaxLength:" give a select-text
    // binding, other options a select binding; without options "*MaxValue:" gives a value
    // binding, "*MaxLength:" a text binding, anything else a plain one. Owned by the caller;
    // unbound until the first SetFeature.
    static CDspInfo* Create(IDataMgr* dataMgr, const std::string& feature, ICstHandler* handler);

    virtual ~CDspInfo() = default;
    virtual bool SetFeature(const std::string& feature);
    virtual bool UpdateDisplayState();
    virtual bool UpdateOptionStates();
    virtual bool Update(const std::string& feature);
    virtual bool ReadValue();
    virtual bool WriteValue();
    virtual bool ChangeValue(CCstMessageCreator* creator, int value);
    virtual bool ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition);
    virtual std::string GetFeatureName();
    virtual std::u16string GetTitle();
    virtual int GetDisplayState();
    virtual unsigned GetOptionCount();
    virtual std::string GetOptionName(unsigned index);
    virtual std::u16string GetOptionTitle(unsigned index);
    virtual int GetOptionState(unsigned index);
    virtual unsigned GetCurrentIndex();
    virtual void SetCurrentIndex(unsigned index);
    virtual unsigned CountVisibleOptions(unsigned limit);
    virtual unsigned VisibleToIndex(unsigned visiblePosition);
    virtual unsigned FindOptionByTitle(const std::u16string& title);
    virtual unsigned NextSelectableIndex();
    virtual int GetMaxLength();
    virtual int GetMinLength();
    virtual std::u16string GetText();
    virtual void SetText(const std::u16string& text);
    virtual int GetMaxValue();
    virtual int GetMinValue();
    virtual int GetValue();
    virtual void SetValue(int value);
    virtual IDataMgr* GetDataMgr();
    virtual ICstHandler* GetCstHandler();

protected:
    // The first value of a feature attribute read as a signed decimal number; false when the
    // feature does not carry it.
    bool ReadNumberAttribute(const char* attribute, int& value, std::string* text = nullptr);

    // What the text kinds keep: the text and its length limits.
    struct TextValue {
        int maxLength = 0;
        int minLength = 0;
        std::u16string text;
    };
    // Empties the text and reads the limits of the newly bound feature.
    void ReadTextLimits(TextValue& value);
    // Reads the setting's text; false when it equals the cached one.
    bool ReadText(TextValue& value);
    // Writes the cached text when the setting differs; true when it wrote.
    bool WriteText(const TextValue& value);

    IDataMgr* m_dataMgr;
    ICstHandler* m_cstHandler;
    std::string m_featureName;
    std::u16string m_featureTitle;
    int m_displayState = kStateNormal;
    std::string m_emptyName;
    std::u16string m_emptyText;
};

class CDspInfo_Select : public CDspInfo {
public:
    struct Option {
        std::string name;
        std::u16string title;
        int state = kStateNormal;
    };
    using CDspInfo::CDspInfo;

    bool SetFeature(const std::string& feature) override;
    bool UpdateOptionStates() override;
    bool ReadValue() override;
    bool WriteValue() override;
    bool ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition) override;
    unsigned GetOptionCount() override;
    std::string GetOptionName(unsigned index) override;
    std::u16string GetOptionTitle(unsigned index) override;
    int GetOptionState(unsigned index) override;
    unsigned GetCurrentIndex() override;
    void SetCurrentIndex(unsigned index) override;
    unsigned CountVisibleOptions(unsigned limit) override;
    unsigned VisibleToIndex(unsigned visiblePosition) override;
    unsigned FindOptionByTitle(const std::u16string& title) override;
    unsigned NextSelectableIndex() override;

    // Inserts at the front: a list filled from its source walks that source backwards.
    virtual void AddOption(const std::string& name, const std::u16string& title, int state);
    virtual void ClearOptions();
    virtual bool ReloadOptions();
    virtual bool LoadOptionEntries(std::vector<Option>& entries);

protected:
    // Whether the options' titles are these, in this order.
    bool HasOptionTitles(const std::vector<std::u16string>& titles) const;

    std::vector<Option> m_options;
    unsigned m_currentIndex = 0;
};

class CDspInfo_SelectText : public CDspInfo_Select {
public:
    using CDspInfo_Select::CDspInfo_Select;
    bool SetFeature(const std::string& feature) override;
    bool ReadValue() override;
    bool WriteValue() override;
    int GetMaxLength() override { return m_value.maxLength; }
    int GetMinLength() override { return m_value.minLength; }
    std::u16string GetText() override { return m_value.text; }
    void SetText(const std::u16string& text) override { m_value.text = text; }

protected:
    TextValue m_value;
};

class CDspInfo_Text : public CDspInfo {
public:
    using CDspInfo::CDspInfo;
    bool SetFeature(const std::string& feature) override;
    bool ReadValue() override;
    bool WriteValue() override;
    int GetMaxLength() override { return m_value.maxLength; }
    int GetMinLength() override { return m_value.minLength; }
    std::u16string GetText() override { return m_value.text; }
    void SetText(const std::u16string& text) override { m_value.text = text; }

protected:
    TextValue m_value;
};

class CDspInfo_Value : public CDspInfo {
public:
    using CDspInfo::CDspInfo;
    bool SetFeature(const std::string& feature) override;
    bool ReadValue() override;
    bool WriteValue() override;
    bool ChangeValue(CCstMessageCreator* creator, int value) override;
    int GetMaxLength() override { return m_maxLength; }
    int GetMinLength() override { return m_minLength; }
    int GetMaxValue() override { return m_maxValue; }
    int GetMinValue() override { return m_minValue; }
    int GetValue() override { return m_value; }
    void SetValue(int value) override { m_value = value; }

protected:
    int m_maxLength = 1;
    int m_minLength = 1;
    int m_maxValue = 0;
    int m_minValue = 0;
    int m_value = 0;
};

}  // namespace Kwpf
