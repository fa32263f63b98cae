/*
 * Tells whether features may have one given attribute and reads its first value, sparing features
 * that cannot have it the longer lookup. The constructor settles once what the description holds
 * for the keyword; MayHave and MayHaveAt then rule features out, and Read and ReadTextAt fetch the
 * text. Features the manager finds as plain nodes are answered from the description through
 * PlainTextOf; the others, and texts that need more work, go through GetFirstFeatureAttribute.
 */
#include "model/attributescan.h"

#include <cstring>
#include <iterator>

#include "description/description.h"
#include "model/devicemodel_plugin.h"
#include "model/devicemodelmgr.h"
#include "model/firstattribute.h"

namespace Kwpf {

namespace {

// Attributes a feature answers otherwise than from its own entries (the customisation's, the
// default's, the pictures and the lists made of more than one entry): their features are
// always asked.
bool IsAnsweredOtherwise(const char* keyword) {
    static constexpr const char* kOther[] = {"*CustomizeFlag:", "*CustomizedDefault:", "*FactoryDefault:",
                                             "*Bitmap:",        "*Bitmap2:",           "*Action:",
                                             "*MinMaxSb:",      "*MinMaxDb:",          "*InhibitCharsSb:",
                                             "*InhibitCharsDb:", "*ErrMsgID:"};
    for (const char* other : kOther) {
        if (std::strcmp(keyword, other) == 0) return true;
    }
    return false;
}

}  // namespace

CAttributeScan::CAttributeScan(CDeviceModelMgr& manager, const char* keyword, bool findFeatures)
    : manager_(manager), keyword_(keyword) {
    if (!keyword || keyword[0] != '*' || IsAnsweredOtherwise(keyword)) return;
    // The description the features of the system's own model answer from.
    auto* model = dynamic_cast<CDeviceModel_PlugIn*>(manager.GetContainer().GetModel(kModelPlugIn));
    description_ = model ? model->GetDescription() : nullptr;
    // Without a description, Read and ReadTextAt leave each feature to GetFirstFeatureAttribute.
    if (!description_) return;
    if (findFeatures) {
        // The manager's table is tried first and only pointed to, so it must outlive this scan.
        // Failing that, the scan searches for itself, and failing both it learns only whether the
        // description holds the keyword at all.
        if (const CFeatureEntries* found = manager.FoundWithFeatures(keyword, description_)) {
            entries_ = found;
            descriptionHas_ = found->Any();
            return;
        }
        if (ownEntries_.Find(description_, keyword)) {
            descriptionHas_ = ownEntries_.Any();
            return;
        }
    }
    descriptionHas_ = DescriptionHoldsKeywordEntry(description_, keyword);
}

bool CAttributeScan::MayHave(PCSTR feature) const {
    // A plain feature is asked about without being made.
    return MayHavePlain(manager_.FindPlainFeatureNode(feature));
}

bool CAttributeScan::MayHaveAt(PCSTR const* names, DWORD position) const {
    return MayHavePlain(manager_.FindPlainFeatureNodeAt(names, position));
}

// False rules the feature out; true only means it is worth asking, as for a feature with no plain
// node.
bool CAttributeScan::MayHavePlain(const DXDNODE* plain) const {
    if (!plain) return true;
    if (!descriptionHas_) return false;
    return entries_->FirstOf(plain->index) != 0;
}

bool CAttributeScan::Read(const std::string& feature, std::string& value) const {
    const DXDNODE* plain = description_ ? manager_.FindPlainFeatureNode(feature.c_str()) : nullptr;
    if (plain) {
        const char* text = nullptr;
        switch (PlainTextOf(*plain, text)) {
            case PlainValue::Absent:
                return false;
            case PlainValue::InPlace:
                value.assign(text);
                return true;
            case PlainValue::ManagersWay:
                break;
        }
    }
    return GetFirstFeatureAttribute(manager_, feature, keyword_, value);
}

// The result points either into the description's text or into storage, so storage must stay alive
// and unchanged while the result is used.
const char* CAttributeScan::ReadTextAt(PCSTR const* names, DWORD position, std::string& storage) const {
    const DXDNODE* plain = description_ ? manager_.FindPlainFeatureNodeAt(names, position) : nullptr;
    if (plain) {
        const char* text = nullptr;
        switch (PlainTextOf(*plain, text)) {
            case PlainValue::Absent:
                return nullptr;
            case PlainValue::InPlace:
                return text;
            case PlainValue::ManagersWay:
                break;
        }
    }
    const char* name = names && names[position] ? names[position] : "";
    return GetFirstFeatureAttribute(manager_, name, keyword_, storage) ? storage.c_str() : nullptr;
}

CAttributeScan::PlainValue CAttributeScan::PlainTextOf(const DXDNODE& plain, const char*& text) const {
    if (!descriptionHas_) return PlainValue::Absent;
    // Entry 0 means the feature lacks the attribute; kUnknown means the table cannot tell, so the
    // description is asked by keyword instead. Other numbers are read directly.
    const uint32_t entry = entries_->FirstOf(plain.index);
    if (entry == 0) return PlainValue::Absent;
    text = nullptr;
    if (entry != CFeatureEntries::kUnknown) {
        text = description_->GetValueAt(entry);
    } else {
        DWORD size = 0;
        if (description_->GetChildValue(&plain, &text, &size, keyword_, 0) != S_OK) return PlainValue::Absent;
    }
    if (!text) return PlainValue::Absent;
    return IsPlainText(text) ? PlainValue::InPlace : PlainValue::ManagersWay;
}

bool CAttributeScan::IsPlainText(const char* text) const {
    // Compares addresses, not contents: a text already found plain is recognised without scanning
    // it again, which relies on the description's texts staying in place unchanged.
    for (const char* known : plainTexts_) {
        if (known == text) return true;
    }
    // A text from the resource libraries or naming a macro takes the manager's way.
    if (text[0] == '@' || std::strstr(text, "RESDLL.StringRes.")) return false;
    // The slots are reused in turn, so the oldest text is overwritten once they are full. Texts
    // refused above are not kept and are scanned again each time.
    plainTexts_[nextPlainText_++ % std::size(plainTexts_)] = text;
    return true;
}

}  // namespace Kwpf
