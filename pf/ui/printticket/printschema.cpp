/*
 * Reads and edits a print schema XML document through MSXML in two layers. The DOM classes build
 * prefixed names from the namespaces declared at the document's root, use them to add, find and
 * remove elements, and answer with an HRESULT. The wrapper classes turn those answers into heap
 * objects or bools. CPrintSchemaRoot creates and owns the one CPrintSchemaDom; the wrappers it
 * hands out, and those they hand out in turn, borrow that pointer, so the root has to outlive
 * them. A wrapper holds a reference to its element until it is deleted.
 */
#include "printticket/printschema.h"

#include <new>
#include <string>

namespace Kwpf {

namespace {

// A BSTR released at the end of a scope.
class Bstr {
public:
    Bstr() = default;
    // A failed allocation leaves text_ null, so callers test Get() against null before passing the
    // string on.
    explicit Bstr(const std::u16string& text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    // Copying is barred because two holders of one BSTR would both free it.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(text_); }
    // Hands the bare slot to a call that fills it. A string already held is not freed first, so
    // use this on an empty holder only.
    BSTR* operator&() { return &text_; }
    BSTR Get() const { return text_; }
    BSTR Detach() {
        BSTR text = text_;
        text_ = nullptr;
        return text;
    }

private:
    BSTR text_ = nullptr;
};

// An interface pointer released at the end of a scope.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(const Ptr&) = delete;
    Ptr& operator=(const Ptr&) = delete;
    ~Ptr() {
        if (p_) p_->Release();
    }
    // As with Bstr, the slot is filled without releasing what it held, so one Ptr takes one
    // result. Loops therefore declare theirs inside the body, as FindElementByAttribute does.
    T** operator&() { return &p_; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }
    // Passes the reference on to the caller: with p_ null the destructor has nothing left to
    // release. The methods below call it once their last step has succeeded, so an early return
    // still releases the object.
    T* Detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    T* p_ = nullptr;
};

// The length comes from the BSTR itself, not from a terminator, so an embedded zero does not cut
// the text short. A null BSTR reads as an empty string.
std::u16string Text(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

// The caller owns *out and frees it with SysFreeString. There is no null check on out here; the
// callers below make it first.
HRESULT NewBstr(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Copies text with its terminator into a caller's buffer, capacity counted in characters. If the
// buffer is null or too small it writes only the needed size and answers false: for "psk:ISOA4", 9
// characters, *capacity becomes 10. A caller can therefore ask for the size first and call again.
bool CopyOut(const std::u16string& text, PWSTR buffer, DWORD* capacity) {
    if (!capacity) return false;
    const DWORD needed = static_cast<DWORD>(text.size()) + 1;
    if (!buffer || *capacity < needed) {
        *capacity = needed;
        return false;
    }
    // copy() adds no terminator, so the next line does; the capacity test has already kept room
    // for it. On success *capacity stays as the caller set it.
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return true;
}

// Takes an element just added back out of its parent, so that a failed addition leaves no
// half-built element behind.
HRESULT Discard(IXMLDOMElement* parent, IXMLDOMElement* created, HRESULT hr) {
    // removeChild returns a reference of its own, separate from the one the caller still holds on
    // created, so it is released here.
    IXMLDOMNode* old = nullptr;
    if (SUCCEEDED(parent->removeChild(created, &old)) && old) old->Release();
    // The original failure is answered even if the removal fails as well, so the caller learns the
    // real cause.
    return hr;
}

template <class T>
void Release(T*& p) {
    // Nulling the pointer makes a second call harmless: CPrintSchemaRoot's destructor and then its
    // base destructor both release element_.
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

// ---- CPrintSchemaDomBase ----------------------------------------------------------------------

CPrintSchemaDomBase::~CPrintSchemaDomBase() {
    Release(namespaces_);
    Release(root_);
    Release(document_);
}

// Binds the object to one document and its root. It can be called again, because the earlier
// binding is released first; the arguments are checked before that, so a null argument leaves the
// earlier binding in place. After any later failure all three members are null, and GetRootElement
// and LookupPrefix answer E_FAIL.
HRESULT CPrintSchemaDomBase::Init(IXMLDOMDocument2* document, IPrintCoreHelper* helper) {
    if (!document || !helper) return E_INVALIDARG;
    Release(namespaces_);
    Release(root_);
    Release(document_);
    document_ = document;
    // The document is kept beyond this call, so the object takes its own reference; the destructor
    // or the next Init gives it back.
    document_->AddRef();
    HRESULT hr = helper->CreateInstanceOfMSXMLObject(CLSID_MXNamespaceManager60, nullptr, 0, IID_IMXNamespaceManager,
                                                     reinterpret_cast<void**>(&namespaces_));
    if (SUCCEEDED(hr) && !namespaces_) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        hr = document_->get_documentElement(&root_);
        // A document without a root element gives S_FALSE and a null pointer, which passes
        // SUCCEEDED and has to be turned into a failure here.
        if (SUCCEEDED(hr) && !root_) hr = E_FAIL;
    }
    if (FAILED(hr)) {
        Release(namespaces_);
        Release(root_);
        Release(document_);
    }
    return hr;
}

// Joins the document's own prefix for uri to localName: where the root binds psk to uri,
// PageMediaSize gives psk:PageMediaSize. A null uri gives the local name alone, and a namespace
// with no prefix at the root fails. The caller frees the result.
HRESULT CPrintSchemaDomBase::GetQualifiedName(PCWSTR uri, PCWSTR localName, BSTR* qualifiedName) {
    if (!localName || !qualifiedName) return E_INVALIDARG;
    *qualifiedName = nullptr;
    if (!uri) return NewBstr(localName, qualifiedName);
    Bstr prefix;
    // Only CPrintSchemaDom objects are ever made (the constructor is protected).
    const HRESULT hr = static_cast<CPrintSchemaDom*>(this)->LookupPrefix(uri, &prefix);
    if (FAILED(hr)) return hr;
    const std::u16string p = Text(prefix.Get());
    return NewBstr(p.empty() ? std::u16string(localName) : p + u":" + localName, qualifiedName);
}

// Counts matching descendants at any depth, not just children, since it relies on
// GetElementsByName. *count is 0 when a step fails.
HRESULT CPrintSchemaDomBase::CountElements(IXMLDOMElement* element, PCWSTR uri, PCWSTR localName, LONG* count) {
    if (!count) return E_INVALIDARG;
    *count = 0;
    if (!element || !localName) return E_INVALIDARG;
    Ptr<IXMLDOMNodeList> list;
    HRESULT hr = GetElementsByName(element, uri, localName, &list);
    if (FAILED(hr)) return hr;
    long length = 0;
    hr = list->get_length(&length);
    if (SUCCEEDED(hr)) *count = length;
    return hr;
}

// Appends the new element after the parent's existing children. Pass null for element if it is not
// needed; otherwise the caller gets a reference to release.
HRESULT CPrintSchemaDomBase::CreateElement(IXMLDOMNode* parent, PCWSTR uri, PCWSTR localName,
                                           IXMLDOMElement** element) {
    if (element) *element = nullptr;
    if (!parent || !localName || !document_) return E_INVALIDARG;
    Bstr name;
    HRESULT hr = GetQualifiedName(uri, localName, &name);
    if (FAILED(hr)) return hr;
    // The namespace has to be given together with the prefixed name, because a DOM node's
    // namespace is fixed when the node is created.
    Bstr namespaceUri(uri ? uri : u"");
    if (!namespaceUri.Get()) return E_OUTOFMEMORY;
    VARIANT type{};
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    Ptr<IXMLDOMNode> node;
    hr = document_->createNode(type, name.Get(), namespaceUri.Get(), &node);
    if (FAILED(hr)) return hr;
    Ptr<IXMLDOMNode> appended;
    hr = parent->appendChild(node.Get(), &appended);
    if (FAILED(hr)) return hr;
    if (element) hr = appended->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    return hr;
}

// Qualifies the value only: ISOA4 is stored as psk:ISOA4 where psk is the prefix of valueUri.
// attributeName is used as passed, so a caller that wants a prefix on it must supply one, as
// AddValue does. The value is worked out first, so an undeclared namespace fails before the
// element is touched.
HRESULT CPrintSchemaDomBase::SetQNameAttribute(IXMLDOMElement* element, PCWSTR attributeUri, PCWSTR attributeName,
                                               PCWSTR valueUri, PCWSTR valueLocalName, IXMLDOMAttribute** attribute) {
    if (attribute) *attribute = nullptr;
    if (!element || !attributeName || !valueLocalName || !document_) return E_INVALIDARG;
    Bstr value;
    HRESULT hr = GetQualifiedName(valueUri, valueLocalName, &value);
    if (FAILED(hr)) return hr;
    Bstr name(attributeName);
    Bstr namespaceUri(attributeUri ? attributeUri : u"");
    if (!name.Get() || !namespaceUri.Get()) return E_OUTOFMEMORY;
    VARIANT type{};
    type.vt = VT_I4;
    type.lVal = NODE_ATTRIBUTE;
    Ptr<IXMLDOMNode> node;
    hr = document_->createNode(type, name.Get(), namespaceUri.Get(), &node);
    if (FAILED(hr)) return hr;
    Ptr<IXMLDOMAttribute> attr;
    hr = node->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&attr));
    if (FAILED(hr)) return hr;
    // The text is set before the attribute joins the element, so a failure here leaves the element
    // unchanged.
    hr = attr->put_text(value.Get());
    if (FAILED(hr)) return hr;
    // setAttributeNode replaces an attribute of the same name and returns the old one; this holder
    // drops that reference and stays null if there was none.
    Ptr<IXMLDOMAttribute> old;
    hr = element->setAttributeNode(attr.Get(), &old);
    if (FAILED(hr)) return hr;
    if (attribute) *attribute = attr.Detach();
    return hr;
}

HRESULT CPrintSchemaDomBase::GetRootElement(IXMLDOMElement** root) {
    if (!root) return E_INVALIDARG;
    *root = root_;
    if (!root_) return E_FAIL;
    // The caller receives a reference of its own to release, while root_ keeps the one taken in
    // Init.
    root_->AddRef();
    return S_OK;
}

// The index is zero-based and counts matching descendants in document order, whatever their depth.
HRESULT CPrintSchemaDomBase::GetElementAt(IXMLDOMElement* parent, PCWSTR uri, PCWSTR localName, LONG index,
                                          IXMLDOMElement** element) {
    if (!element) return E_INVALIDARG;
    *element = nullptr;
    if (!parent || !localName) return E_INVALIDARG;
    Ptr<IXMLDOMNodeList> list;
    HRESULT hr = GetElementsByName(parent, uri, localName, &list);
    if (FAILED(hr)) return hr;
    Ptr<IXMLDOMNode> node;
    hr = list->get_item(index, &node);
    // An index outside the list gives S_FALSE and a null node. Testing for S_OK, not just FAILED,
    // keeps that null from being used below; index 0 on an empty list therefore ends as
    // E_INVALIDARG.
    if (hr != S_OK) return FAILED(hr) ? hr : E_INVALIDARG;
    return node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
}

// A missing attribute is not an error: MSXML answers S_FALSE with a null pointer, which FAILED
// lets through. Callers must test for S_OK or for the pointer.
HRESULT CPrintSchemaDomBase::GetAttributeNode(IXMLDOMElement* element, PCWSTR attributeName,
                                              IXMLDOMAttribute** attribute) {
    if (!attribute) return E_INVALIDARG;
    *attribute = nullptr;
    if (!element || !attributeName) return E_INVALIDARG;
    Bstr name(attributeName);
    if (!name.Get()) return E_OUTOFMEMORY;
    return element->getAttributeNode(name.Get(), attribute);
}

// getElementsByTagName looks through descendants of every depth in document order and compares the
// prefixed name. The find and get-first methods inherit this, so what they return need not be a
// direct child. A null parent means the root.
HRESULT CPrintSchemaDomBase::GetElementsByName(IXMLDOMElement* parent, PCWSTR uri, PCWSTR localName,
                                               IXMLDOMNodeList** list) {
    if (!list) return E_INVALIDARG;
    *list = nullptr;
    if (!localName) return E_INVALIDARG;
    if (!parent) parent = root_;
    if (!parent) return E_FAIL;
    Bstr name;
    const HRESULT hr = GetQualifiedName(uri, localName, &name);
    if (FAILED(hr)) return hr;
    return parent->getElementsByTagName(name.Get(), list);
}

// Answers the first element in list order whose attribute text equals value exactly, with a
// reference for the caller. No match is S_FALSE with a null element, so SUCCEEDED alone does not
// mean something was found.
HRESULT CPrintSchemaDomBase::FindElementByAttribute(IXMLDOMNodeList* list, PCWSTR attributeName, PCWSTR value,
                                                    IXMLDOMElement** element) {
    if (!element) return E_INVALIDARG;
    *element = nullptr;
    if (!list || !attributeName || !value) return E_INVALIDARG;
    long length = 0;
    HRESULT hr = list->get_length(&length);
    if (FAILED(hr)) return hr;
    for (long i = 0; i < length; ++i) {
        Ptr<IXMLDOMNode> node;
        hr = list->get_item(i, &node);
        if (FAILED(hr)) return hr;
        // S_FALSE means the list has no item at this index; the search ends there and reports no
        // match.
        if (hr != S_OK) break;
        Ptr<IXMLDOMElement> candidate;
        if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&candidate)))) continue;
        Ptr<IXMLDOMAttribute> attr;
        hr = GetAttributeNode(candidate.Get(), attributeName, &attr);
        if (FAILED(hr)) return hr;
        if (!attr.Get()) continue;  // elements without the attribute are passed over
        Bstr text;
        hr = attr->get_text(&text);
        if (FAILED(hr)) return hr;
        if (Text(text.Get()) == value) {
            *element = candidate.Detach();
            return S_OK;
        }
    }
    return S_FALSE;
}

// On success this also gives up the caller's reference to child, so the caller must not release or
// use it again. On failure the reference stays with the caller. RemoveFoundChild depends on this
// difference.
HRESULT CPrintSchemaDomBase::RemoveChild(IXMLDOMElement* parent, IXMLDOMElement* child) {
    if (!child) return E_INVALIDARG;
    if (!parent) parent = root_;
    if (!parent) return E_FAIL;
    IXMLDOMNode* removed = nullptr;
    const HRESULT hr = parent->removeChild(child, &removed);
    if (SUCCEEDED(hr)) {
        if (removed) removed->Release();
        child->Release();
    }
    return hr;
}

// ---- CPrintSchemaDom --------------------------------------------------------------------------

HRESULT CPrintSchemaDom::LookupPrefix(PCWSTR uri, BSTR* prefix) {
    if (!uri || !prefix) return E_INVALIDARG;
    *prefix = nullptr;
    if (!namespaces_ || !root_) return E_FAIL;
    // Prefixes are looked up as they stand at the root, so a namespace declared only on a deeper
    // element is not found.
    HRESULT hr = namespaces_->pushNodeContext(root_, VARIANT_TRUE);
    if (FAILED(hr)) return hr;
    int length = 0;
    // The first call passes no buffer and only asks for the length; the second fills a buffer of
    // that size. A length of zero is treated as failure, so no empty buffer is ever passed.
    hr = namespaces_->getPrefix(uri, 0, nullptr, &length);
    if (SUCCEEDED(hr) && length <= 0) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        std::u16string text(static_cast<size_t>(length), u'\0');
        hr = namespaces_->getPrefix(uri, 0, text.data(), &length);
        // Going through c_str() ends the text at its first zero, so a terminator counted in length
        // does not become part of the BSTR.
        if (SUCCEEDED(hr)) hr = NewBstr(std::u16string(text.c_str()), prefix);
    }
    // Reached whether or not the lookup worked, so that each successful push is matched by a pop
    // and the shared manager does not pile up contexts.
    namespaces_->popContext();
    return hr;
}

// The reverse of LookupPrefix: for psk:ISOA4 it takes the prefix psk and answers the namespace
// bound to it. The caller frees the string.
HRESULT CPrintSchemaDom::GetNamespaceOfQName(IXMLDOMNode* context, PCWSTR qualifiedName, BSTR* uri) {
    if (!uri) return E_INVALIDARG;
    *uri = nullptr;
    if (!context || !qualifiedName) return E_INVALIDARG;
    if (!namespaces_ || !root_) return E_FAIL;
    Bstr prefix;
    HRESULT hr = GetPrefixPart(qualifiedName, &prefix);
    if (FAILED(hr)) return hr;
    hr = namespaces_->pushNodeContext(root_, VARIANT_TRUE);
    if (FAILED(hr)) return hr;
    int length = 0;
    // The prefix is resolved from the context node, so a declaration on or above that element
    // counts. The length is asked for first, as in LookupPrefix.
    hr = namespaces_->getURI(prefix.Get(), context, nullptr, &length);
    if (SUCCEEDED(hr) && length <= 0) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        std::u16string text(static_cast<size_t>(length), u'\0');
        hr = namespaces_->getURI(prefix.Get(), context, text.data(), &length);
        if (SUCCEEDED(hr)) hr = NewBstr(std::u16string(text.c_str()), uri);
    }
    namespaces_->popContext();
    return hr;
}

HRESULT CPrintSchemaDom::GetLocalPart(PCWSTR qualifiedName, BSTR* localPart) {
    if (!localPart) return E_INVALIDARG;
    *localPart = nullptr;
    if (!qualifiedName) return E_INVALIDARG;
    const std::u16string name = qualifiedName;
    const size_t colon = name.find(u':');
    // Splits at the first colon: psk:ISOA4 has it at index 3, and the text from index 4 is ISOA4.
    // A name without a colon is returned whole.
    return NewBstr(colon == std::u16string::npos ? name : name.substr(colon + 1), localPart);
}

HRESULT CPrintSchemaDom::GetPrefixPart(PCWSTR qualifiedName, BSTR* prefixPart) {
    if (!prefixPart) return E_INVALIDARG;
    *prefixPart = nullptr;
    if (!qualifiedName) return E_INVALIDARG;
    const std::u16string name = qualifiedName;
    const size_t colon = name.find(u':');
    // For psk:ISOA4 the colon is at index 3, so the first three characters, psk, are the prefix.
    return NewBstr(colon == std::u16string::npos ? u"" : name.substr(0, colon), prefixPart);
}

// Shared by features, properties and scored properties: creates the element, then gives it its
// name attribute. A null parent means the root, so callers that must not fall back to it check the
// parent themselves.
HRESULT CPrintSchemaDom::AddNamed(IXMLDOMElement* parent, PCWSTR elementName, PCWSTR nameUri, PCWSTR name,
                                  IXMLDOMElement** element) {
    if (element) *element = nullptr;
    if (!name) return E_INVALIDARG;
    if (!parent) parent = root_;
    if (!parent) return E_FAIL;
    Ptr<IXMLDOMElement> created;
    HRESULT hr = CreateElement(parent, kPsfNamespace, elementName, &created);
    if (FAILED(hr)) return hr;
    hr = SetQNameAttribute(created.Get(), kPsfNamespace, u"name", nameUri, name, nullptr);
    // The element is already in the tree at this point, so it has to be taken out again; otherwise
    // a nameless one would stay in the document.
    if (FAILED(hr)) return Discard(parent, created.Get(), hr);
    if (element) *element = created.Detach();
    return hr;
}

// Qualifies the wanted name with the document's prefix and compares it as text with each
// candidate's name attribute. Answers S_FALSE when there is no match, and searches from the root
// when parent is null.
HRESULT CPrintSchemaDom::FindNamed(IXMLDOMElement* parent, PCWSTR elementName, PCWSTR nameUri, PCWSTR name,
                                   IXMLDOMElement** element) {
    if (!element) return E_INVALIDARG;
    *element = nullptr;
    if (!name) return E_INVALIDARG;
    Bstr qualified;
    HRESULT hr = GetQualifiedName(nameUri, name, &qualified);
    if (FAILED(hr)) return hr;
    Ptr<IXMLDOMNodeList> list;
    hr = GetElementsByName(parent, kPsfNamespace, elementName, &list);
    if (FAILED(hr)) return hr;
    return FindElementByAttribute(list.Get(), u"name", qualified.Get(), element);
}

HRESULT CPrintSchemaDom::AddFeature(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** feature) {
    return AddNamed(parent, u"Feature", nameUri, name, feature);
}

// Both name and constrained are optional, and a null one simply writes no attribute. An option
// without a name is legitimate; CPrintSchemaOption::GetName then looks in its OptionName property.
HRESULT CPrintSchemaDom::AddOption(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, PCWSTR constrainedUri,
                                   PCWSTR constrained, IXMLDOMElement** option) {
    if (option) *option = nullptr;
    if (!parent) return E_INVALIDARG;
    Ptr<IXMLDOMElement> created;
    HRESULT hr = CreateElement(parent, kPsfNamespace, u"Option", &created);
    if (FAILED(hr)) return hr;
    if (name) {
        hr = SetQNameAttribute(created.Get(), kPsfNamespace, u"name", nameUri, name, nullptr);
        if (FAILED(hr)) return Discard(parent, created.Get(), hr);
    }
    if (constrained) {
        hr = SetQNameAttribute(created.Get(), kPsfNamespace, u"constrained", constrainedUri, constrained, nullptr);
        if (FAILED(hr)) return Discard(parent, created.Get(), hr);
    }
    if (option) *option = created.Detach();
    return hr;
}

HRESULT CPrintSchemaDom::AddProperty(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** property) {
    return AddNamed(parent, u"Property", nameUri, name, property);
}

HRESULT CPrintSchemaDom::AddScoredProperty(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name,
                                           IXMLDOMElement** property) {
    if (property) *property = nullptr;
    // AddNamed would take a null parent to mean the root, so it is refused here first.
    if (!parent) return E_INVALIDARG;
    return AddNamed(parent, u"ScoredProperty", nameUri, name, property);
}

HRESULT CPrintSchemaDom::AddIntegerValue(IXMLDOMElement* parent, PCWSTR typeUri, PCWSTR typeName, LONG value,
                                         IXMLDOMElement** valueElement) {
    // The digits and the minus sign are plain ASCII, so each char widens to the same character:
    // -25 becomes "-25". The temporary string lasts until AddValue returns, which keeps its
    // c_str() valid.
    const std::string digits = std::to_string(value);
    return AddValue(parent, typeUri, typeName, std::u16string(digits.begin(), digits.end()).c_str(), valueElement);
}

// Adds a Value element holding text. The type attribute is written only when both typeUri and
// typeName are given. A failure after creation removes the element again.
HRESULT CPrintSchemaDom::AddValue(IXMLDOMElement* parent, PCWSTR typeUri, PCWSTR typeName, PCWSTR text,
                                  IXMLDOMElement** valueElement) {
    if (valueElement) *valueElement = nullptr;
    if (!parent || !text) return E_INVALIDARG;
    Ptr<IXMLDOMElement> created;
    HRESULT hr = CreateElement(parent, kPsfNamespace, u"Value", &created);
    if (FAILED(hr)) return hr;
    if (typeUri && typeName) {
        // The attribute name is qualified here because SetQNameAttribute does that only for the
        // value. With xsi and xsd bound at the root, the attribute is xsi:type and its value
        // reads, for example, xsd:integer.
        Bstr typeAttribute;
        hr = GetQualifiedName(kXsiNamespace, u"type", &typeAttribute);
        if (FAILED(hr)) return Discard(parent, created.Get(), hr);
        hr = SetQNameAttribute(created.Get(), kXsiNamespace, typeAttribute.Get(), typeUri, typeName, nullptr);
        if (FAILED(hr)) return Discard(parent, created.Get(), hr);
    }
    Bstr content(text);
    if (!content.Get()) return Discard(parent, created.Get(), E_OUTOFMEMORY);
    hr = created->put_text(content.Get());
    if (FAILED(hr)) return Discard(parent, created.Get(), hr);
    if (valueElement) *valueElement = created.Detach();
    return hr;
}

HRESULT CPrintSchemaDom::FindFeature(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** feature) {
    return FindNamed(parent, u"Feature", nameUri, name, feature);
}

HRESULT CPrintSchemaDom::FindOption(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** option) {
    // FindNamed would search the whole document for a null parent and could return another
    // feature's option, so null is refused. FindScoredProperty does the same.
    if (!parent) {
        if (option) *option = nullptr;
        return E_INVALIDARG;
    }
    return FindNamed(parent, u"Option", nameUri, name, option);
}

HRESULT CPrintSchemaDom::GetFirstOption(IXMLDOMElement* parent, IXMLDOMElement** option) {
    if (!option) return E_INVALIDARG;
    *option = nullptr;
    if (!parent) return E_INVALIDARG;
    // An absent option comes back as E_INVALIDARG from GetElementAt, not as S_FALSE as in the Find
    // methods; Wrap and RemoveFoundChild treat both as nothing found.
    return GetElementAt(parent, kPsfNamespace, u"Option", 0, option);
}

HRESULT CPrintSchemaDom::FindProperty(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name,
                                      IXMLDOMElement** property) {
    return FindNamed(parent, u"Property", nameUri, name, property);
}

HRESULT CPrintSchemaDom::FindScoredProperty(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name,
                                            IXMLDOMElement** property) {
    if (!parent) {
        if (property) *property = nullptr;
        return E_INVALIDARG;
    }
    return FindNamed(parent, u"ScoredProperty", nameUri, name, property);
}

HRESULT CPrintSchemaDom::GetFirstValue(IXMLDOMElement* parent, IXMLDOMElement** value) {
    if (!value) return E_INVALIDARG;
    *value = nullptr;
    if (!parent) return E_INVALIDARG;
    return GetElementAt(parent, kPsfNamespace, u"Value", 0, value);
}

// ---- Wrappers ---------------------------------------------------------------------------------

namespace {

// A new wrapper of type W over the element an operation produced (null on failure or absence).
template <class W>
W* Wrap(CPrintSchemaDom* dom, HRESULT hr, IXMLDOMElement* element) {
    // Testing for S_OK also turns S_FALSE, a lookup without a match, into null.
    if (hr != S_OK || !element) {
        if (element) element->Release();
        return nullptr;
    }
    // The element's reference passes to the wrapper without another AddRef. If the allocation
    // fails there is no wrapper to release it, so it is released here. The caller deletes the
    // wrapper.
    W* wrapper = new (std::nothrow) W(dom, element);
    if (!wrapper) element->Release();
    return wrapper;
}

// Removes from the parent the child a lookup found; the reference to the child is given up
// either way. False when the lookup found none or the parent does not hold the child.
bool RemoveFoundChild(CPrintSchemaDom* dom, IXMLDOMElement* parent, HRESULT found, IXMLDOMElement* child) {
    if (found != S_OK || !child) {
        if (child) child->Release();
        return false;
    }
    // RemoveChild releases the child only when it succeeds, so the reference is released here on
    // failure and must not be released after success.
    if (FAILED(dom->RemoveChild(parent, child))) {
        child->Release();
        return false;
    }
    return true;
}

}  // namespace

CPrintSchemaElement::~CPrintSchemaElement() { Release(element_); }

// Answers false both on failure and when the buffer is too small; in the second case *capacity
// receives the needed size.
bool CPrintSchemaElement::FormatQualifiedName(PCWSTR uri, PCWSTR localName, PWSTR buffer, DWORD* capacity) {
    if (!dom_ || !capacity) return false;
    Bstr name;
    if (FAILED(dom_->GetQualifiedName(uri, localName, &name))) return false;
    return CopyOut(Text(name.Get()), buffer, capacity);
}

// No reference is added, so the pointer is borrowed: do not release it, and do not keep it longer
// than the wrapper.
IXMLDOMElement* CPrintSchemaElement::GetElement() { return element_; }

CPrintSchemaDom* CPrintSchemaElement::GetDom() { return dom_; }

CPrintSchemaFeature* CPrintSchemaElement::AddFeatureBelow(PCWSTR uri, PCWSTR name) {
    // Both pointers are null in a root whose construction failed, so such a root answers null here
    // instead of crashing.
    if (!dom_ || !element_) return nullptr;
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->AddFeature(element_, uri, name, &element);
    return Wrap<CPrintSchemaFeature>(dom_, hr, element);
}

CPrintSchemaFeature* CPrintSchemaElement::FindFeatureBelow(PCWSTR uri, PCWSTR name) {
    if (!dom_ || !element_) return nullptr;
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->FindFeature(element_, uri, name, &element);
    return Wrap<CPrintSchemaFeature>(dom_, hr, element);
}

bool CPrintSchemaElement::RemoveFeatureBelow(PCWSTR uri, PCWSTR name) {
    if (!dom_ || !element_) return false;
    IXMLDOMElement* feature = nullptr;
    const HRESULT found = dom_->FindFeature(element_, uri, name, &feature);
    // A feature nested deeper than the wrapped element's own children is not its child: the
    // removal fails and the document stays as it is.
    return RemoveFoundChild(dom_, element_, found, feature);
}

// The DOM moves a node that already has a parent, so appending an element from elsewhere in the
// document takes it out of its old place. The child wrapper keeps its own reference and still
// belongs to the caller.
bool CPrintSchemaElement::AppendChildBelow(CPrintSchemaElement* child) {
    if (!element_ || !child || !child->GetElement()) return false;
    IXMLDOMNode* appended = nullptr;
    const HRESULT hr = element_->appendChild(child->GetElement(), &appended);
    if (appended) appended->Release();
    return SUCCEEDED(hr);
}

// Changes an existing name attribute only; without one it answers false and adds nothing.
// CPrintSchemaOption::SetName covers that case for options.
bool CPrintSchemaElement::SetNameAttribute(PCWSTR uri, PCWSTR name) {
    if (!dom_ || !element_) return false;
    Bstr qualified;
    if (FAILED(dom_->GetQualifiedName(uri, name, &qualified))) return false;
    IXMLDOMAttribute* attr = nullptr;
    if (dom_->GetAttributeNode(element_, u"name", &attr) != S_OK || !attr) {
        if (attr) attr->Release();
        return false;
    }
    const HRESULT hr = attr->put_text(qualified.Get());
    attr->Release();
    return SUCCEEDED(hr);
}

CPrintSchemaRoot::CPrintSchemaRoot(IXMLDOMDocument2* document, IPrintCoreHelper* helper)
    : CPrintSchemaElement(nullptr, nullptr) {
    // A constructor has no result to report, so failure shows as null dom_ and element_. dom_ is
    // set last, once the binding and the root element are both in place.
    CPrintSchemaDom* dom = new (std::nothrow) CPrintSchemaDom();
    if (!dom) return;
    if (FAILED(dom->Init(document, helper)) || FAILED(dom->GetRootElement(&element_))) {
        delete dom;
        Release(element_);
        return;
    }
    dom_ = dom;
}

CPrintSchemaRoot::~CPrintSchemaRoot() {
    // The element is released while the DOM object still exists. Release leaves element_ null, so
    // the base destructor that follows does not release it twice.
    Release(element_);
    delete dom_;
    dom_ = nullptr;
}

CPrintSchemaFeature* CPrintSchemaRoot::AddFeature(PCWSTR uri, PCWSTR name) { return AddFeatureBelow(uri, name); }
CPrintSchemaFeature* CPrintSchemaRoot::FindFeature(PCWSTR uri, PCWSTR name) { return FindFeatureBelow(uri, name); }
bool CPrintSchemaRoot::RemoveFeature(PCWSTR uri, PCWSTR name) { return RemoveFeatureBelow(uri, name); }
bool CPrintSchemaRoot::AppendChild(CPrintSchemaElement* child) { return AppendChildBelow(child); }

bool CPrintSchemaFeature::SetName(PCWSTR uri, PCWSTR name) { return SetNameAttribute(uri, name); }
CPrintSchemaFeature* CPrintSchemaFeature::AddFeature(PCWSTR uri, PCWSTR name) { return AddFeatureBelow(uri, name); }
CPrintSchemaFeature* CPrintSchemaFeature::FindFeature(PCWSTR uri, PCWSTR name) { return FindFeatureBelow(uri, name); }
bool CPrintSchemaFeature::RemoveFeature(PCWSTR uri, PCWSTR name) { return RemoveFeatureBelow(uri, name); }
bool CPrintSchemaFeature::AppendChild(CPrintSchemaElement* child) { return AppendChildBelow(child); }

CPrintSchemaProperty* CPrintSchemaFeature::AddProperty(PCWSTR uri, PCWSTR name) {
    // Unlike the Below helpers, this and the following feature, option and property methods use
    // dom_ without a null check, so their wrappers must be made over a live DOM object.
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->AddProperty(element_, uri, name, &element);
    return Wrap<CPrintSchemaProperty>(dom_, hr, element);
}

CPrintSchemaOption* CPrintSchemaFeature::AddOption(PCWSTR uri, PCWSTR name, PCWSTR constrainedUri,
                                                   PCWSTR constrained) {
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->AddOption(element_, uri, name, constrainedUri, constrained, &element);
    return Wrap<CPrintSchemaOption>(dom_, hr, element);
}

CPrintSchemaOption* CPrintSchemaFeature::FindOption(PCWSTR uri, PCWSTR name) {
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->FindOption(element_, uri, name, &element);
    return Wrap<CPrintSchemaOption>(dom_, hr, element);
}

CPrintSchemaOption* CPrintSchemaFeature::GetFirstOption() {
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->GetFirstOption(element_, &element);
    return Wrap<CPrintSchemaOption>(dom_, hr, element);
}

bool CPrintSchemaFeature::RemoveOption(PCWSTR uri, PCWSTR name) {
    IXMLDOMElement* option = nullptr;
    // The search covers all depths but the removal only direct children. If the first match lies
    // deeper, the answer is false and the document is unchanged.
    const HRESULT found = dom_->FindOption(element_, uri, name, &option);
    return RemoveFoundChild(dom_, element_, found, option);
}

bool CPrintSchemaFeature::RemoveFirstOption() {
    IXMLDOMElement* option = nullptr;
    const HRESULT found = dom_->GetFirstOption(element_, &option);
    return RemoveFoundChild(dom_, element_, found, option);
}

CPrintSchemaProperty* CPrintSchemaOption::AddScoredProperty(PCWSTR uri, PCWSTR name) {
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->AddScoredProperty(element_, uri, name, &element);
    return Wrap<CPrintSchemaProperty>(dom_, hr, element);
}

CPrintSchemaProperty* CPrintSchemaOption::FindScoredProperty(PCWSTR uri, PCWSTR name) {
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->FindScoredProperty(element_, uri, name, &element);
    return Wrap<CPrintSchemaProperty>(dom_, hr, element);
}

bool CPrintSchemaOption::RemoveScoredProperty(PCWSTR uri, PCWSTR name) {
    IXMLDOMElement* property = nullptr;
    const HRESULT found = dom_->FindScoredProperty(element_, uri, name, &property);
    return RemoveFoundChild(dom_, element_, found, property);
}

// Gives the name as written, prefix included, such as psk:ISOA4. With a null or short buffer it
// answers false and puts the needed size in *capacity.
bool CPrintSchemaOption::GetName(PWSTR buffer, DWORD* capacity) {
    if (!capacity) return false;
    IXMLDOMAttribute* attr = nullptr;
    if (dom_->GetAttributeNode(element_, u"name", &attr) == S_OK && attr) {
        Bstr text;
        const HRESULT hr = attr->get_text(&text);
        attr->Release();
        // Once a name attribute exists its outcome is final; a failed read or a short buffer does
        // not lead on to the OptionName property.
        return SUCCEEDED(hr) && CopyOut(Text(text.Get()), buffer, capacity);
    }
    // An option without a name carries it as the value of its OptionName scored property.
    CPrintSchemaProperty* property = FindScoredProperty(kPsfNamespace, u"OptionName");
    if (!property) return false;
    CPrintSchemaValue* value = property->GetValue();
    // Either step can come up empty, and deleting a null value is harmless, so both wrappers are
    // freed on one path.
    const bool ok = value && value->GetText(buffer, capacity);
    delete value;
    delete property;
    return ok;
}

// Splits the name attribute into namespace and local name; there is no OptionName fallback here.
// On success the caller frees both strings with SysFreeString, on failure both are null.
bool CPrintSchemaOption::GetNameParts(BSTR* uri, BSTR* localName) {
    if (!uri || !localName) return false;
    *uri = nullptr;
    *localName = nullptr;
    IXMLDOMAttribute* attr = nullptr;
    if (dom_->GetAttributeNode(element_, u"name", &attr) != S_OK || !attr) {
        if (attr) attr->Release();
        return false;
    }
    Bstr text;
    HRESULT hr = attr->get_text(&text);
    attr->Release();
    // The option's own element is the context, so the prefix is resolved where the name is
    // written.
    if (SUCCEEDED(hr)) hr = dom_->GetNamespaceOfQName(element_, text.Get(), uri);
    if (SUCCEEDED(hr)) hr = dom_->GetLocalPart(text.Get(), localName);
    if (FAILED(hr)) {
        // If the local part failed, the namespace string has already been allocated. SysFreeString
        // ignores null, so one cleanup serves both failures.
        SysFreeString(*uri);
        SysFreeString(*localName);
        *uri = nullptr;
        *localName = nullptr;
        return false;
    }
    return true;
}

// Overwrites an existing name attribute, otherwise adds one, so the option ends up named by
// attribute in both cases.
bool CPrintSchemaOption::SetName(PCWSTR uri, PCWSTR name) {
    IXMLDOMAttribute* attr = nullptr;
    if (dom_->GetAttributeNode(element_, u"name", &attr) == S_OK && attr) {
        attr->Release();
        return SetNameAttribute(uri, name);
    }
    if (FAILED(dom_->SetQNameAttribute(element_, kPsfNamespace, u"name", uri, name, nullptr))) return false;
    // The attribute now carries the name, so the property that stood in for it is dropped. This
    // comes after the attribute is written, so a failure there keeps the old name. The result is
    // ignored because an option may have no such property.
    RemoveScoredProperty(kPsfNamespace, u"OptionName");
    return true;
}

CPrintSchemaValue* CPrintSchemaProperty::AddStringValue(PCWSTR text) {
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->AddValue(element_, kXsdNamespace, u"string", text, &element);
    return Wrap<CPrintSchemaValue>(dom_, hr, element);
}

CPrintSchemaValue* CPrintSchemaProperty::AddQNameValue(PCWSTR uri, PCWSTR localName) {
    // The name is qualified before anything is added, so an undeclared namespace gives null and
    // leaves the property as it was.
    Bstr qualified;
    if (FAILED(dom_->GetQualifiedName(uri, localName, &qualified))) return nullptr;
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->AddValue(element_, kXsdNamespace, u"QName", qualified.Get(), &element);
    return Wrap<CPrintSchemaValue>(dom_, hr, element);
}

CPrintSchemaValue* CPrintSchemaProperty::AddIntegerValue(LONG value) {
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->AddIntegerValue(element_, kXsdNamespace, u"integer", value, &element);
    return Wrap<CPrintSchemaValue>(dom_, hr, element);
}

// Wraps the first Value found below the property in document order, or answers null if there is
// none. The caller deletes it.
CPrintSchemaValue* CPrintSchemaProperty::GetValue() {
    IXMLDOMElement* element = nullptr;
    const HRESULT hr = dom_->GetFirstValue(element_, &element);
    return Wrap<CPrintSchemaValue>(dom_, hr, element);
}

bool CPrintSchemaProperty::RemoveValue() {
    IXMLDOMElement* value = nullptr;
    // Takes out one value per call, the first, and only if it is a direct child of the property.
    const HRESULT found = dom_->GetFirstValue(element_, &value);
    return RemoveFoundChild(dom_, element_, found, value);
}

// Uses the same size protocol as GetName: a null buffer or a short one gives false and the needed
// count, terminator included.
bool CPrintSchemaValue::GetText(PWSTR buffer, DWORD* capacity) {
    if (!element_ || !capacity) return false;
    Bstr text;
    if (FAILED(element_->get_text(&text))) return false;
    return CopyOut(Text(text.Get()), buffer, capacity);
}

}  // namespace Kwpf
