// The XML DOM the print-schema layer works on: loading, XPath selection with the document's
// selection namespaces, the namespace manager's answers and refusals of bad requests.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Widens byte by byte, which is right for ASCII text only.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Holds a BSTR for the length of its scope. Used as a temporary argument it lives until the full
// call expression ends, so the callee can read it throughout.
class Bstr {
public:
    explicit Bstr(const std::string& s) : b_(SysAllocString(U(s).c_str())) {}
    ~Bstr() { SysFreeString(b_); }
    operator BSTR() const { return b_; }

private:
    BSTR b_;
};

std::string Text(IXMLDOMNode* node) {
    // The caller owns the string get_text returns. It is copied by its stored length and then
    // freed here.
    BSTR text = nullptr;
    EXPECT_EQ(node->get_text(&text), S_OK);
    std::u16string t(text, SysStringLen(text));
    SysFreeString(text);
    return std::string(t.begin(), t.end());
}

class MsxmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                   reinterpret_cast<void**>(&doc_)),
                  S_OK);
    }
    void TearDown() override { doc_->Release(); }
    // A refused document is an expected outcome for some tests, so the success flag is compared
    // and the HRESULT of loadXML is not looked at.
    void Load(const std::string& xml, VARIANT_BOOL expected = VARIANT_TRUE) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        doc_->loadXML(Bstr(xml), &ok);
        ASSERT_EQ(ok, expected);
    }
    IXMLDOMDocument2* doc_ = nullptr;
};

TEST_F(MsxmlTest, XPathUsesTheSelectionNamespaces) {
    Load("<a:r xmlns:a=\"urn:one\"><a:f n=\"1\">x</a:f><a:f n=\"2\">y</a:f></a:r>");
    VARIANT ns{};
    ns.vt = VT_BSTR;
    // Selection matches by namespace URI, so q finds the elements the document writes with the
    // prefix a. The object is named because the VARIANT borrows its string until setProperty has
    // returned.
    Bstr declarations("xmlns:q='urn:one'");
    ns.bstrVal = declarations;
    ASSERT_EQ(doc_->setProperty(Bstr("SelectionNamespaces"), ns), S_OK);
    IXMLDOMNodeList* list = nullptr;
    ASSERT_EQ(doc_->selectNodes(Bstr("/q:r/q:f"), &list), S_OK);
    long length = 0;
    EXPECT_EQ(list->get_length(&length), S_OK);
    EXPECT_EQ(length, 2);
    IXMLDOMNode* item = nullptr;
    // Indexes start at 0, so 2 is one past the last of two nodes: S_FALSE and a null item rather
    // than an error.
    EXPECT_EQ(list->get_item(2, &item), S_FALSE);
    EXPECT_EQ(item, nullptr);
    list->Release();
    IXMLDOMNode* node = nullptr;
    ASSERT_EQ(doc_->selectSingleNode(Bstr("//q:f[@n='2']"), &node), S_OK);
    EXPECT_EQ(Text(node), "y");
    node->Release();
    EXPECT_EQ(doc_->selectSingleNode(Bstr("//q:missing"), &node), S_FALSE);
    EXPECT_EQ(node, nullptr);
    // A prefix that no selection namespace declares is an error, not an empty answer.
    EXPECT_TRUE(FAILED(doc_->selectSingleNode(Bstr("//z:f"), &node)));
}

TEST_F(MsxmlTest, BadInputIsRefused) {
    // The end tag of r arrives while unclosed is still open, so the text is not well formed.
    Load("<r><unclosed></r>", VARIANT_FALSE);
    Load("<r><c/><d><e/></d></r>");
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(doc_->get_documentElement(&root), S_OK);
    IXMLDOMNodeList* list = nullptr;
    ASSERT_EQ(root->getElementsByTagName(Bstr("e"), &list), S_OK);
    IXMLDOMNode* e = nullptr;
    ASSERT_EQ(list->get_item(0, &e), S_OK);
    list->Release();
    // Not a child of the root: nothing is removed.
    IXMLDOMNode* old = nullptr;
    // e is a grandchild of the root, below d, and removeChild accepts direct children only.
    EXPECT_EQ(root->removeChild(e, &old), E_INVALIDARG);
    // A node cannot be appended below itself.
    IXMLDOMNode* parent = nullptr;
    ASSERT_EQ(e->get_parentNode(&parent), S_OK);
    // parent is d, which contains e. Accepting it would close the tree into a cycle.
    EXPECT_EQ(e->appendChild(parent, &old), E_INVALIDARG);
    parent->Release();
    e->Release();
    root->Release();
    VARIANT other{};
    other.vt = VT_BSTR;
    other.bstrVal = nullptr;
    // The property takes a boolean, and a null string cannot be converted to one.
    EXPECT_EQ(doc_->setProperty(Bstr("ProhibitDTD"), other), E_INVALIDARG);
    constexpr CLSID kOther = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
}

TEST_F(MsxmlTest, NamespaceManagerAnswersPrefixesAndUris) {
    Load("<a:r xmlns:a=\"urn:one\" xmlns=\"urn:default\"><a:c xmlns:a=\"urn:inner\"/></a:r>");
    IMXNamespaceManager* manager = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER, IID_IMXNamespaceManager,
                               reinterpret_cast<void**>(&manager)),
              S_OK);
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(doc_->get_documentElement(&root), S_OK);
    ASSERT_EQ(manager->pushNodeContext(root, VARIANT_TRUE), S_OK);
    int length = 0;
    // A null buffer asks for the length, which counts the terminator: "a" needs 2.
    ASSERT_EQ(manager->getPrefix(u"urn:one", 0, nullptr, &length), S_OK);
    EXPECT_EQ(length, 2);
    WCHAR prefix[2] = {};
    // The length is the buffer size going in and the needed size coming out, so it is set again
    // before each call that passes a buffer. 1 is one unit short.
    length = 1;
    EXPECT_EQ(manager->getPrefix(u"urn:one", 0, prefix, &length), E_INVALIDARG);
    length = 2;
    ASSERT_EQ(manager->getPrefix(u"urn:one", 0, prefix, &length), S_OK);
    EXPECT_EQ(std::u16string(prefix), u"a");
    EXPECT_EQ(manager->getPrefix(u"urn:default", 0, nullptr, &length), S_OK);
    EXPECT_EQ(length, 1);  // the empty prefix
    EXPECT_EQ(manager->getPrefix(u"urn:none", 0, nullptr, &length), E_FAIL);
    // The URI of a prefix in the scope of a given node.
    IXMLDOMNodeList* list = nullptr;
    ASSERT_EQ(root->getElementsByTagName(Bstr("a:c"), &list), S_OK);
    IXMLDOMNode* inner = nullptr;
    ASSERT_EQ(list->get_item(0, &inner), S_OK);
    WCHAR uri[16] = {};
    length = 16;
    // The prefix a is declared twice. Passing the inner node resolves it in that node's scope,
    // where it means urn:inner and not the root's urn:one.
    ASSERT_EQ(manager->getURI(u"a", inner, uri, &length), S_OK);
    EXPECT_EQ(std::u16string(uri), u"urn:inner");
    EXPECT_EQ(manager->popContext(), S_OK);
    // One context was pushed, so the second pop has nothing left to remove.
    EXPECT_EQ(manager->popContext(), E_FAIL);
    inner->Release();
    list->Release();
    root->Release();
    manager->Release();
}

}  // namespace
