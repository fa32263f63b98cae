// The print-schema object layer over documents held by the XML DOM: finding, adding and
// removing schema elements by qualified name with the prefixes the document declares.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "printticket/printschema.h"

namespace {

using namespace Kwpf;

// A helper of the core that offers only the XML object creation the layer needs.
class XmlOnlyHelper : public IPrintCoreHelperUni {
public:
    // The PostScript helper interface is not among the accepted ids, so this object can only pass
    // for a Unidrv core. A refused id clears the output pointer and takes no reference.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintCoreHelper) ||
            IsEqualIID(riid, IID_IPrintCoreHelperUni)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only recorded. Release must not delete, because the object is a fixture member
    // or a local variable.
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--refs); }
    STDMETHOD(GetOption)(const DEVMODEW*, DWORD, PCSTR, PCSTR*) override { return E_NOTIMPL; }
    STDMETHOD(SetOptions)(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumConstrainedOptions)(const DEVMODEW*, DWORD, PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(WhyConstrained)(const DEVMODEW*, DWORD, PCSTR, PCSTR, const PRINT_FEATURE_OPTION**, DWORD*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumFeatures)(PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(EnumOptions)(PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetFontSubstitution)(PCWSTR, PCWSTR*) override { return E_NOTIMPL; }
    STDMETHOD(SetFontSubstitution)(PCWSTR, PCWSTR) override { return E_NOTIMPL; }
    // This is the one creation call that works; it passes its arguments straight to COM, so the
    // layer gets real MSXML objects.
    STDMETHOD(CreateInstanceOfMSXMLObject)(REFCLSID rclsid, IUnknown* outer, DWORD context, REFIID riid,
                                           LPVOID* ppv) override {
        return CoCreateInstance(rclsid, outer, context, riid, ppv);
    }
    STDMETHOD(CreateGDLSnapshot)(DEVMODEW*, DWORD, DWORD, IStream**) override { return E_NOTIMPL; }
    STDMETHOD(CreateDefaultGDLSnapshot)(DWORD, IStream**) override { return E_NOTIMPL; }
    // The initial 1 stands for the owner. Any other value after a test means an AddRef without its
    // Release, or the reverse.
    long refs = 1;
};

const std::string kPsf = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
const std::string kPsk = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";

// Copies character by character without decoding, so it is correct for ASCII text only, which is
// what the tests pass.
std::u16string PrintschemaU(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// The narrowing counterpart, again one character to one char; a character above 0x7F would not
// survive it.
std::string A(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class PrintSchemaTest : public ::testing::Test {
protected:
    // Locals of the test body, such as the root object, are already destroyed here, so the
    // helper's count must be back at 1. A wrapper left undeleted that still holds the helper would
    // show up as a higher count.
    void TearDown() override {
        if (doc_) doc_->Release();
        EXPECT_EQ(helper_.refs, 1);
    }
    // Leaves the parsed document in doc_, which TearDown releases. Parsing success is checked
    // twice, by the HRESULT and by the VARIANT_BOOL.
    void Load(const std::string& xml) {
        ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                   reinterpret_cast<void**>(&doc_)),
                  S_OK);
        BSTR text = SysAllocString(PrintschemaU(xml).c_str());
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(doc_->loadXML(text, &ok), S_OK);
        SysFreeString(text);
        ASSERT_EQ(ok, VARIANT_TRUE);
    }
    // Serialises the current state of the document, so a test can check changes made through the
    // wrappers without asking the wrappers themselves.
    std::string Xml() {
        BSTR xml = nullptr;
        EXPECT_EQ(doc_->get_xml(&xml), S_OK);
        std::string out = A(std::u16string(xml, SysStringLen(xml)));
        SysFreeString(xml);
        return out;
    }
    // Declares psf, psk, xsi and xsd on the root, so the body may use all four prefixes. The extra
    // text goes inside the start tag and must therefore begin with a space.
    static std::string Ticket(const std::string& body, const std::string& extra = "") {
        return "<psf:PrintTicket xmlns:psf=\"" + kPsf + "\" xmlns:psk=\"" + kPsk +
               "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
               " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"" + extra + " version=\"1\">" + body +
               "</psf:PrintTicket>";
    }

    XmlOnlyHelper helper_;
    IXMLDOMDocument2* doc_ = nullptr;
};

TEST_F(PrintSchemaTest, RemovingAFeatureThatOccursTwiceRemovesOnlyTheFirst) {
    Load(Ticket("<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:A4\"/></psf:Feature>"
                "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:Letter\"/></psf:Feature>"));
    CPrintSchemaDocument root(doc_, &helper_);
    ASSERT_TRUE(root.IsValid());
    // Two features share one name. The first call takes the A4 one and leaves Letter, the second
    // takes Letter, and the third finds nothing and answers false.
    EXPECT_TRUE(root.RemoveFeature(PrintschemaU(kPsk).c_str(), u"PageMediaSize"));
    const std::string xml = Xml();
    EXPECT_EQ(xml.find("psk:A4"), std::string::npos);
    EXPECT_NE(xml.find("psk:Letter"), std::string::npos);
    EXPECT_TRUE(root.RemoveFeature(PrintschemaU(kPsk).c_str(), u"PageMediaSize"));
    EXPECT_FALSE(root.RemoveFeature(PrintschemaU(kPsk).c_str(), u"PageMediaSize"));
}

TEST_F(PrintSchemaTest, NamesAreComparedAsTextSoAnotherPrefixIsNotFound) {
    // "k" is bound to the keywords namespace too, but the root's first prefix for it is "psk".
    Load(Ticket("<psf:Feature xmlns:k=\"" + kPsk + "\" name=\"k:JobCopies\"/>"));
    CPrintSchemaDocument root(doc_, &helper_);
    ASSERT_TRUE(root.IsValid());
    // The lookup turns the namespace into the root's prefix and searches for the text
    // "psk:JobCopies". The attribute reads "k:JobCopies", so it does not match, although both mean
    // the same qualified name.
    EXPECT_EQ(root.FindFeature(PrintschemaU(kPsk).c_str(), u"JobCopies"), nullptr);
    EXPECT_FALSE(root.RemoveFeature(PrintschemaU(kPsk).c_str(), u"JobCopies"));
    EXPECT_NE(Xml().find("k:JobCopies"), std::string::npos);
}

TEST_F(PrintSchemaTest, UndeclaredNamespaceCannotBeNamedAndChangesNothing) {
    Load(Ticket("<psf:Feature name=\"psk:JobCopies\"/>"));
    const std::string before = Xml();
    CPrintSchemaDocument root(doc_, &helper_);
    ASSERT_TRUE(root.IsValid());
    // Without a prefix bound to the URI no qualified name can be formed, so removing answers false
    // and adding answers null.
    EXPECT_FALSE(root.RemoveFeature(u"http://example.invalid/other", u"JobCopies"));
    EXPECT_EQ(root.AddFeature(u"http://example.invalid/other", u"JobCopies"), nullptr);
    // Comparing the whole text also rules out a half-made element or a newly added namespace
    // declaration.
    EXPECT_EQ(Xml(), before);
}

TEST_F(PrintSchemaTest, OptionWithoutNameGivesItsOptionNameValue) {
    // This option has no name attribute; its name stands in the value of a nested psf:OptionName
    // property, which GetName falls back to.
    Load(Ticket("<psf:Feature name=\"psk:PageMediaSize\"><psf:Option>"
                "<psf:ScoredProperty name=\"psf:OptionName\"><psf:Value xsi:type=\"xsd:string\">Custom1"
                "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"));
    CPrintSchemaDocument root(doc_, &helper_);
    CPrintSchemaFeature* feature = root.FindFeature(PrintschemaU(kPsk).c_str(), u"PageMediaSize");
    ASSERT_NE(feature, nullptr);
    CPrintSchemaOption* option = feature->GetFirstOption();
    ASSERT_NE(option, nullptr);
    WCHAR buffer[32] = {};
    DWORD capacity = 32;
    EXPECT_TRUE(option->GetName(buffer, &capacity));
    EXPECT_EQ(std::u16string(buffer), u"Custom1");
    // Naming it replaces the OptionName property by a name attribute.
    EXPECT_TRUE(option->SetName(PrintschemaU(kPsk).c_str(), u"ISOA5"));
    // The capacity is passed by pointer and may have been changed by the call before, so it is set
    // again to the real buffer size.
    capacity = 32;
    EXPECT_TRUE(option->GetName(buffer, &capacity));
    EXPECT_EQ(std::u16string(buffer), u"psk:ISOA5");
    EXPECT_EQ(Xml().find("OptionName"), std::string::npos);
    BSTR uri = nullptr;
    BSTR local = nullptr;
    // Splits the name attribute "psk:ISOA5" back into the namespace URI and the local name. Both
    // strings are BSTRs that the caller frees.
    ASSERT_TRUE(option->GetNameParts(&uri, &local));
    EXPECT_EQ(A(uri), kPsk);
    EXPECT_EQ(std::u16string(local), u"ISOA5");
    SysFreeString(uri);
    SysFreeString(local);
    // The Find and Get calls hand out wrapper objects that the caller owns and deletes.
    delete option;
    delete feature;
}

TEST_F(PrintSchemaTest, FormatQualifiedNameCapacityRule) {
    Load(Ticket(""));
    CPrintSchemaDocument root(doc_, &helper_);
    ASSERT_TRUE(root.IsValid());
    const std::u16string name = u"psk:JobCopies";
    WCHAR buffer[32] = {};
    // The capacity counts characters including the terminating null. "psk:JobCopies" has 13, so 13
    // and 0 both fail and report 14, while 14 succeeds and stays 14. The successful case comes
    // last, which lets the check after the loop read the full name from the buffer.
    struct Case {
        DWORD capacity;
        bool ok;
        DWORD after;
    } cases[] = {{static_cast<DWORD>(name.size()), false, static_cast<DWORD>(name.size() + 1)},
                 {0, false, static_cast<DWORD>(name.size() + 1)},
                 {static_cast<DWORD>(name.size() + 1), true, static_cast<DWORD>(name.size() + 1)}};
    for (const Case& c : cases) {
        DWORD capacity = c.capacity;
        EXPECT_EQ(root.FormatQualifiedName(PrintschemaU(kPsk).c_str(), u"JobCopies", buffer, &capacity), c.ok) << c.capacity;
        EXPECT_EQ(capacity, c.after) << c.capacity;
    }
    EXPECT_EQ(std::u16string(buffer), name);
}

TEST_F(PrintSchemaTest, BuiltElementsUseTheDeclaredPrefixesAndTypedValues) {
    Load(Ticket(""));
    CPrintSchemaDocument root(doc_, &helper_);
    ASSERT_TRUE(root.IsValid());
    // Each Add call returns a wrapper for the new element, and the next level is added through
    // that wrapper: feature, option, property, value.
    CPrintSchemaFeature* feature = root.AddFeature(PrintschemaU(kPsk).c_str(), u"JobCopies");
    ASSERT_NE(feature, nullptr);
    CPrintSchemaOption* option = feature->AddOption(PrintschemaU(kPsk).c_str(), u"One", nullptr, nullptr);
    ASSERT_NE(option, nullptr);
    CPrintSchemaProperty* property = option->AddScoredProperty(PrintschemaU(kPsk).c_str(), u"Count");
    ASSERT_NE(property, nullptr);
    CPrintSchemaValue* value = property->AddIntegerValue(-12);
    ASSERT_NE(value, nullptr);
    // Deleting a wrapper leaves its element in the document, as the XML read next still contains
    // the value.
    delete value;
    const std::string xml = Xml();
    // The expected text stops after the value's end tag, so it fixes the nesting, the prefixes and
    // the xsi:type, but not what follows.
    EXPECT_NE(xml.find("<psf:Feature name=\"psk:JobCopies\"><psf:Option name=\"psk:One\">"
                       "<psf:ScoredProperty name=\"psk:Count\"><psf:Value xsi:type=\"xsd:integer\">-12</psf:Value>"),
              std::string::npos)
        << xml;
    // The value is found again through its property, which shows that it is read from the
    // document. "-12" needs four characters with its null, so eight are enough.
    value = property->GetValue();
    ASSERT_NE(value, nullptr);
    WCHAR buffer[8] = {};
    DWORD capacity = 8;
    EXPECT_TRUE(value->GetText(buffer, &capacity));
    EXPECT_EQ(std::u16string(buffer), u"-12");
    delete value;
    // The first call removes the only value; the second has nothing left to remove and answers
    // false.
    EXPECT_TRUE(property->RemoveValue());
    EXPECT_FALSE(property->RemoveValue());
    delete property;
    delete option;
    EXPECT_TRUE(feature->SetName(PrintschemaU(kPsk).c_str(), u"DocumentCopies"));
    // Once its only option is gone the renamed feature is empty, so it is serialised as a
    // self-closing tag, which the last check looks for.
    EXPECT_TRUE(feature->RemoveFirstOption());
    delete feature;
    EXPECT_NE(Xml().find("<psf:Feature name=\"psk:DocumentCopies\"/>"), std::string::npos) << Xml();
}

TEST_F(PrintSchemaTest, FindElementByAttributeSkipsElementsWithoutItAndAnswersSFalse) {
    Load(Ticket("<psf:Feature/><psf:Feature name=\"psk:Second\"/>"));
    CPrintSchemaDom dom;
    ASSERT_EQ(dom.Init(doc_, &helper_), S_OK);
    IXMLDOMNodeList* list = nullptr;
    // A null first argument is accepted here and the search still finds the features, whereas
    // CountElements below refuses a null one.
    ASSERT_EQ(dom.GetElementsByName(nullptr, PrintschemaU(kPsf).c_str(), u"Feature", &list), S_OK);
    IXMLDOMElement* found = nullptr;
    // The first Feature has no name attribute. It must be passed over, not end the search with an
    // error.
    EXPECT_EQ(dom.FindElementByAttribute(list, u"name", u"psk:Second", &found), S_OK);
    ASSERT_NE(found, nullptr);
    found->Release();
    // The comparison is case-sensitive, so "psk:second" misses "psk:Second". A miss is S_FALSE,
    // which SUCCEEDED accepts, so callers must test for S_OK or for a null element. The pointer
    // still held the earlier element, which shows that a miss clears it.
    EXPECT_EQ(dom.FindElementByAttribute(list, u"name", u"psk:second", &found), S_FALSE);
    EXPECT_EQ(found, nullptr);
    list->Release();
    // Starting at 7 shows that the refused call itself sets the count to 0.
    LONG count = 7;
    EXPECT_EQ(dom.CountElements(nullptr, PrintschemaU(kPsf).c_str(), u"Feature", &count), E_INVALIDARG);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dom.Init(nullptr, &helper_), E_INVALIDARG);
}

TEST_F(PrintSchemaTest, HelperWithoutXmlObjectsGivesAnInvalidRoot) {
    Load(Ticket("<psf:Feature name=\"psk:JobCopies\"/>"));
    // Inherits everything but the XML creation, which now fails with an empty output pointer.
    struct NoXml : XmlOnlyHelper {
        STDMETHOD(CreateInstanceOfMSXMLObject)(REFCLSID, IUnknown*, DWORD, REFIID, LPVOID* ppv) override {
            *ppv = nullptr;
            return E_NOTIMPL;
        }
    } noXml;
    CPrintSchemaDom dom;
    // Init passes the helper's own error code on to the caller.
    EXPECT_EQ(dom.Init(doc_, &noXml), E_NOTIMPL);
    CPrintSchemaDocument root(doc_, &noXml);
    // The constructor cannot return an error, so IsValid is the way to learn of the failure. Calls
    // on such a root answer false.
    EXPECT_FALSE(root.IsValid());
    EXPECT_FALSE(root.RemoveFeature(PrintschemaU(kPsk).c_str(), u"JobCopies"));
}

}  // namespace
