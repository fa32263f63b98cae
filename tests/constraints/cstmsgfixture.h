// Test support of the constraint messages: a data manager over a model set up by the test,
// with strings from the installed sample printer's libraries, and the fixture around it.
#pragma once
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "constraints/cstdecorator.h"
#include "constraints/cstmessage.h"
#include "cstfixture.h"
#include "description/description.h"
#include "description/dxdloader.h"
#include "description/resourceaccess.h"
#include "model/datamgr.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace KwCstTest {

using namespace Kwpf;

// The data manager over a model set up by the test: display names and macro answers from
// tables, strings from the real resource libraries of the installed sample printer.
class MessageDataMgr : public CDataMgr {
public:
    // A feature missing from this table makes GetFeatureDisplayNameW return false and leave the
    // caller's string as it was, so a test covers the unnamed case simply by leaving the entry
    // out.
    std::map<std::string, std::u16string> featureNames;
    std::map<std::string, std::map<std::string, std::u16string>> optionNames;
    std::vector<std::string> noMessageFeatures;
    // Set to false to make the no-message macro fail to evaluate. That differs from an empty
    // noMessageFeatures list, where evaluation succeeds and yields nothing.
    bool macroEvaluates = true;
    HANDLE printer = nullptr;
    // Not owned. The option and attribute getters below dereference it without a test, so it has
    // to be set before the first message reads a value.
    FakeModelMgr* model = nullptr;

    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override {
        auto it = featureNames.find(feature);
        if (it == featureNames.end()) return false;
        name = it->second;
        return true;
    }
    // Both levels must be present: a known feature with an unknown option also returns false. The
    // count test comes before at(), which would otherwise throw.
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override {
        auto it = optionNames.find(feature);
        if (it == optionNames.end() || !it->second.count(option)) return false;
        name = it->second.at(option);
        return true;
    }
    // This and the next four overrides hand the call to the fake model, so messages read and write
    // the same values that a test sets up through model_.
    HRESULT GetOptionW(const std::string& feature, std::u16string& value) override {
        return model->GetOptionW(feature, value);
    }
    HRESULT GetOptionString(const std::string& feature, std::string& value) override {
        return model->GetOptionString(feature, value);
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& value) override {
        return model->SetOptionString(feature, value);
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        return model->GetFeatureAttributeList(feature, attribute, values);
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        return model->GetGlobalAttributeString(attribute, value);
    }
    // Answers a single expression. For anything else, or with macroEvaluates off, it returns false
    // and leaves options untouched; on success the caller's list is replaced, not extended.
    bool EvaluateMacro(const std::string& expression, const std::string&, std::vector<std::string>& options) override {
        if (expression != "@CM_NoConstraintMessageFeatures" || !macroEvaluates) return false;
        options = noMessageFeatures;
        return true;
    }
    ICstHandler* GetCstHandler() override { return &handler_; }
    HANDLE GetPrinterHandle() override { return printer; }
    IDeviceModelMgr* GetDeviceModelMgr() override { return model; }

private:
    CCstHandler_Override handler_{nullptr};  // present, never asked: EvaluateMacro answers
};

// Ties an installed sample printer, its string resources and a fake model together behind dm_.
// Tests build a message over &dm_ and section_, run it, and then read the recorded message boxes.
class CstMessageTest : public KwTest::MachineTest {
protected:
    // The steps depend on each other: the printer must be installed before it can be opened, and
    // the open handle leads to the description that names the string section. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override {
        KwPlat::ClearMessageBoxes();
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Messages", "KW-MF4500"));
        printer_ = Open(u"KW Messages");
        ASSERT_NE(printer_, nullptr);
        // The messages' strings come from the section that the description names for texts.
        CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->GetDescription(printer_);
        ASSERT_NE(description, nullptr);
        CDXDAccess access(description);
        ASSERT_TRUE(ResolveResDllName(access, "*DefaultStringDLL:", section_));
        resources_ = std::make_unique<CResourceHandler>(KwPlat::GetDriverFolder());
        // dm_ receives a raw pointer while resources_ keeps the ownership, so the handler must not
        // be replaced during a test without setting it here again.
        dm_.SetResourceHandler(resources_.get());
        dm_.model = &model_;
        dm_.printer = printer_;

        // Several names carry decoration on purpose: an ampersand, a %s, a line feed, or parts
        // separated by carriage returns. Message text shows "2-&Sided" as "2-Sided", for example.
        // HFUserIDToPrint has an option name below but no feature name here, so looking up its
        // feature name fails.
        dm_.featureNames = {{"FormName", u"Form &Name"},
                            {"FormFolder", u"Form Folder"},
                            {"JobName", u"Job Name %s (up to 31)\nsecond line"},
                            {"Staple", u"Staple"},
                            {"Duplex", u"2-&Sided"},
                            {"InputSlot", u"Paper Source"},
                            {"SecurePrintUserID", u"User ID"},
                            {"MailboxNumber", u"Mailbox Number"},
                            {"RetrieveDocName", u"Document Name\rEDT_D005_RetrieveDocName\rStored Document Name"},
                            {"RetrieveDocType", u"Type\rCMB_D005_RetrieveDocType\rStored Document Type"},
                            {"Watermark", u"Watermark"},
                            {"wmName", u"Watermark Name"},
                            {"HFUserIDPosition", u"User ID Position"},
                            {"HFFont", u"Header Font"},
                            {"Hidden", u"Hidden Setting"}};
        dm_.optionNames = {{"Staple", {{"TopLeft", u"Top Left"}, {"DualLeft", u"Dual &Left"}, {"None", u"Off"}}},
                           {"Duplex", {{"LongEdge", u"Long Edge\rKEY\rLong Edge Binding"}, {"None", u"1-Sided"}}},
                           {"InputSlot", {{"Auto", u"Auto Select"}, {"Tray1", u"Tray 1"}}},
                           {"JobName", {{"Any", u"Any"}}},
                           {"Watermark", {{"None", u"(none)"}}},
                           {"HFUserIDToPrint", {{"Off", u"Do Not Print"}}},
                           {"HFUserIDPosition", {{"TopLeft", u"Top Left"}}},
                           {"Hidden", {{"On", u"On"}}}};
        // Hidden has both a feature name and an option name, so its place in this list is what
        // sets it apart from the other settings, not a failed name lookup.
        dm_.noMessageFeatures = {"Hidden"};

        // Limits are attribute lists of strings, as the model returns them. FormName has a minimum
        // and a maximum length, while FormFolder and RetrieveDocName have a maximum alone.
        model_.Add("FormName", {"Legal Custom"}).attributes = {{"*MinLength:", {"1"}}, {"*MaxLength:", {"32"}}};
        model_.Add("FormFolder", {""}).attributes = {{"*MaxLength:", {"255"}}};
        model_.Add("RetrieveDocName", {""}).attributes = {{"*MaxLength:", {"64"}}};
        model_.Add("ShareCustomForm", {"On", "Off"});
        model_.Add("WarningDisplaying", {"Show", "NotShow"});
        model_.Add("wmName", {"Confidential"});
        model_.globals = {{"*MaxCommonForm:", "50"}, {"*MaxLocalForm:", "20"}};
    }

    // Closes each handle that Open registered, printer_ among them, so a test must not close those
    // itself. Clearing the boxes keeps them out of the next test's count.
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        for (HANDLE p : opened_) ClosePrinter(p);
    }

    // OpenPrinterW takes a non-const name, hence the writable copy. On failure the result is null
    // and nothing is registered for closing.
    HANDLE Open(const std::u16string& name) {
        std::u16string copy = name;
        HANDLE p = nullptr;
        if (!OpenPrinterW(copy.data(), &p, nullptr)) return nullptr;
        opened_.push_back(p);
        return p;
    }

    // The one box shown since the last clear.
    static KwPlat::MessageBoxRecord OnlyBox() {
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With no
        // box the caller gets an empty record, with several the last one, and the test is marked
        // failed in both cases.
        auto boxes = KwPlat::GetMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        return boxes.empty() ? KwPlat::MessageBoxRecord{} : boxes.back();
    }

    HANDLE printer_ = nullptr;
    std::vector<HANDLE> opened_;
    std::u16string section_;
    std::unique_ptr<CResourceHandler> resources_;
    FakeModelMgr model_;
    // Declared after resources_ and model_, so it is destroyed before the objects it points to.
    MessageDataMgr dm_;
};

}  // namespace KwCstTest
