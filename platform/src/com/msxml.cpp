// The XML DOM stand-in over libxml2. One document object owns the libxml2 tree; node and list
// objects hold a reference to it. Nodes taken out of the tree (or created and never appended)
// are kept by the document and freed with it, so that node objects never point at freed nodes.
#include <windows.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kernel/platform_internal.h"

namespace {

std::string ToUtf8(const WCHAR* text) { return KwPlatInternal::Utf16ToUtf8(KwPlatInternal::WideOrEmpty(text)); }

std::u16string ToUtf16(const xmlChar* text) {
    return text ? KwPlatInternal::Utf8ToUtf16(reinterpret_cast<const char*>(text)) : std::u16string();
}

HRESULT MakeBstr(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::string QualifiedName(xmlNodePtr node) {
    std::string name = node->name ? reinterpret_cast<const char*>(node->name) : "";
    if (node->ns && node->ns->prefix) name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
    return name;
}

class XmlDocument;
HRESULT WrapNode(XmlDocument* doc, xmlNodePtr node, IXMLDOMNode** out);
xmlNodePtr NodeOf(IXMLDOMNode* node, XmlDocument* doc);

// ---- The document -----------------------------------------------------------------------------

class XmlNodeBase {
public:
    virtual ~XmlNodeBase() = default;
    virtual xmlNodePtr Node() const = 0;
    virtual XmlDocument* Doc() const = 0;
};

class XmlNodeList : public IXMLDOMNodeList {
public:
    XmlNodeList(XmlDocument* doc, std::vector<xmlNodePtr> nodes);
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return KwPlatInternal::AnswerQueryInterface(
            static_cast<IXMLDOMNodeList*>(this), IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IXMLDOMNodeList),
            ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP get_item(long index, IXMLDOMNode** item) override {
        if (!item) return E_INVALIDARG;
        *item = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return S_FALSE;
        return WrapNode(doc_, nodes_[static_cast<size_t>(index)], item);
    }
    STDMETHODIMP get_length(long* length) override {
        if (!length) return E_INVALIDARG;
        *length = static_cast<long>(nodes_.size());
        return S_OK;
    }
    STDMETHODIMP nextNode(IXMLDOMNode** item) override {
        if (!item) return E_INVALIDARG;
        const HRESULT hr = get_item(static_cast<long>(next_), item);
        if (hr == S_OK) ++next_;
        return hr;
    }
    STDMETHODIMP reset() override {
        next_ = 0;
        return S_OK;
    }

private:
    virtual ~XmlNodeList() = default;
    LONG refs_ = 1;
    XmlDocument* doc_;
    std::vector<xmlNodePtr> nodes_;
    size_t next_ = 0;
};

// The node operations shared by every kind of node object.
template <class Interface>
class XmlNodeImpl : public Interface, public XmlNodeBase {
public:
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG count = InterlockedDecrement(&refs_);
        if (count == 0) Destroy();
        return static_cast<ULONG>(count);
    }
    STDMETHODIMP get_nodeName(BSTR* name) override {
        if (!name) return E_INVALIDARG;
        if (Node()->type == XML_DOCUMENT_NODE) return MakeBstr(u"#document", name);
        if (Node()->type == XML_TEXT_NODE) return MakeBstr(u"#text", name);
        return MakeBstr(ToUtf16(X(QualifiedName(Node()))), name);
    }
    STDMETHODIMP get_nodeType(DOMNodeType* type) override {
        if (!type) return E_INVALIDARG;
        switch (Node()->type) {
            case XML_ELEMENT_NODE: *type = NODE_ELEMENT; break;
            case XML_ATTRIBUTE_NODE: *type = NODE_ATTRIBUTE; break;
            case XML_TEXT_NODE: *type = NODE_TEXT; break;
            case XML_DOCUMENT_NODE: *type = NODE_DOCUMENT; break;
            default: *type = NODE_INVALID; break;
        }
        return S_OK;
    }
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override {
        if (!parent) return E_INVALIDARG;
        *parent = nullptr;
        if (Node()->type == XML_ATTRIBUTE_NODE || !Node()->parent) return S_FALSE;
        return WrapNode(Doc(), Node()->parent, parent);
    }
    STDMETHODIMP removeChild(IXMLDOMNode* child, IXMLDOMNode** oldChild) override;
    STDMETHODIMP appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override;
    STDMETHODIMP get_namespaceURI(BSTR* uri) override {
        if (!uri) return E_INVALIDARG;
        const bool named = Node()->type == XML_ELEMENT_NODE || Node()->type == XML_ATTRIBUTE_NODE;
        return MakeBstr(named && Node()->ns ? ToUtf16(Node()->ns->href) : u"", uri);
    }
    STDMETHODIMP get_text(BSTR* text) override {
        if (!text) return E_INVALIDARG;
        xmlChar* content = xmlNodeGetContent(Node());
        const HRESULT hr = MakeBstr(ToUtf16(content), text);
        xmlFree(content);
        return hr;
    }
    STDMETHODIMP put_text(BSTR text) override {
        xmlNodePtr node = Node();
        if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) return E_FAIL;
        xmlNodePtr child = node->children;
        while (child) {
            xmlNodePtr next = child->next;
            xmlUnlinkNode(child);
            Keep(child);
            child = next;
        }
        xmlNodePtr textNode = xmlNewDocText(node->doc, X(ToUtf8(text)));
        if (!textNode) return E_OUTOFMEMORY;
        xmlAddChild(node, textNode);
        return S_OK;
    }
    STDMETHODIMP get_xml(BSTR* xml) override;
    STDMETHODIMP selectNodes(BSTR query, IXMLDOMNodeList** result) override;
    STDMETHODIMP selectSingleNode(BSTR query, IXMLDOMNode** result) override;

protected:
    virtual void Destroy() = 0;
    void Keep(xmlNodePtr node);
    LONG refs_ = 1;
};

class XmlDocument final : public XmlNodeImpl<IXMLDOMDocument2> {
public:
    XmlDocument() { doc_ = xmlNewDoc(X("1.0")); }
    bool Ok() const { return doc_ != nullptr; }
    xmlNodePtr Node() const override { return reinterpret_cast<xmlNodePtr>(doc_); }
    XmlDocument* Doc() const override { return const_cast<XmlDocument*>(this); }
    void KeepDetached(xmlNodePtr node) { detached_.push_back(node); }
    const std::vector<std::pair<std::string, std::string>>& SelectionNamespaces() const { return selection_; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return KwPlatInternal::AnswerQueryInterface(static_cast<IXMLDOMDocument2*>(this),
                                                    IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IXMLDOMNode) ||
                                                        IsEqualIID(riid, IID_IXMLDOMDocument) ||
                                                        IsEqualIID(riid, IID_IXMLDOMDocument2),
                                                    ppv);
    }
    STDMETHODIMP get_documentElement(IXMLDOMElement** element) override {
        if (!element) return E_INVALIDARG;
        *element = nullptr;
        xmlNodePtr root = xmlDocGetRootElement(doc_);
        if (!root) return S_FALSE;
        IXMLDOMNode* node = nullptr;
        const HRESULT hr = WrapNode(this, root, &node);
        if (FAILED(hr)) return hr;
        *element = static_cast<IXMLDOMElement*>(node);
        return S_OK;
    }
    STDMETHODIMP createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** out) override;
    STDMETHODIMP getElementsByTagName(BSTR tagName, IXMLDOMNodeList** result) override;
    STDMETHODIMP loadXML(BSTR xml, VARIANT_BOOL* ok) override {
        if (!ok) return E_INVALIDARG;
        *ok = VARIANT_FALSE;
        const std::string text = ToUtf8(xml);
        xmlDocPtr parsed = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!parsed || !xmlDocGetRootElement(parsed)) {
            if (parsed) xmlFreeDoc(parsed);
            return S_FALSE;
        }
        // Node objects of the old tree stay valid: the old tree is kept until the end.
        old_.push_back(doc_);
        doc_ = parsed;
        *ok = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP setProperty(BSTR name, VARIANT value) override {
        if (ToUtf8(name) != "SelectionNamespaces") return E_INVALIDARG;
        if (value.vt != VT_BSTR) return E_INVALIDARG;
        std::vector<std::pair<std::string, std::string>> parsed;
        const std::string text = ToUtf8(value.bstrVal);
        size_t pos = 0;
        while (true) {
            pos = text.find_first_not_of(" \t\r\n", pos);
            if (pos == std::string::npos) break;
            const size_t eq = text.find('=', pos);
            if (eq == std::string::npos || text.compare(pos, 6, "xmlns:") != 0) return E_FAIL;
            const std::string prefix = text.substr(pos + 6, eq - pos - 6);
            if (eq + 1 >= text.size() || (text[eq + 1] != '\'' && text[eq + 1] != '"')) return E_FAIL;
            const size_t close = text.find(text[eq + 1], eq + 2);
            if (close == std::string::npos || prefix.empty()) return E_FAIL;
            parsed.emplace_back(prefix, text.substr(eq + 2, close - eq - 2));
            pos = close + 1;
        }
        selection_ = std::move(parsed);
        return S_OK;
    }
    STDMETHODIMP getProperty(BSTR name, VARIANT* value) override {
        if (!value) return E_INVALIDARG;
        if (ToUtf8(name) != "SelectionNamespaces") return E_INVALIDARG;
        std::string text;
        for (const auto& [prefix, uri] : selection_) {
            if (!text.empty()) text += ' ';
            text += "xmlns:" + prefix + "='" + uri + "'";
        }
        value->vt = VT_BSTR;
        return MakeBstr(ToUtf16(X(text)), &value->bstrVal);
    }

private:
    ~XmlDocument() override {
        // Only the tops of detached subtrees are freed (each frees what hangs below it); which
        // those are is decided before anything is freed.
        std::vector<xmlNodePtr> tops;
        for (xmlNodePtr node : detached_) {
            if (node->parent) continue;
            bool seen = false;
            for (xmlNodePtr top : tops) seen = seen || top == node;
            if (!seen) tops.push_back(node);
        }
        for (xmlNodePtr node : tops) {
            if (node->type == XML_ATTRIBUTE_NODE) {
                xmlFreeProp(reinterpret_cast<xmlAttrPtr>(node));
            } else {
                xmlFreeNode(node);
            }
        }
        if (doc_) xmlFreeDoc(doc_);
        for (xmlDocPtr doc : old_) xmlFreeDoc(doc);
    }
    void Destroy() override { delete this; }

    xmlDocPtr doc_ = nullptr;
    std::vector<xmlDocPtr> old_;
    std::vector<xmlNodePtr> detached_;
    std::vector<std::pair<std::string, std::string>> selection_;
};

XmlNodeList::XmlNodeList(XmlDocument* doc, std::vector<xmlNodePtr> nodes) : doc_(doc), nodes_(std::move(nodes)) {
    doc_->AddRef();
}

ULONG XmlNodeList::Release() {
    const LONG count = InterlockedDecrement(&refs_);
    if (count == 0) {
        XmlDocument* doc = doc_;
        delete this;
        doc->Release();
    }
    return static_cast<ULONG>(count);
}

template <class Interface>
void XmlNodeImpl<Interface>::Keep(xmlNodePtr node) {
    Doc()->KeepDetached(node);
}

// A node of the tree other than the document.
template <class Interface>
class XmlChild final : public XmlNodeImpl<Interface> {
public:
    XmlChild(XmlDocument* doc, xmlNodePtr node) : doc_(doc), node_(node) { doc_->AddRef(); }
    xmlNodePtr Node() const override { return node_; }
    XmlDocument* Doc() const override { return doc_; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        const bool element = node_->type == XML_ELEMENT_NODE;
        const bool attribute = node_->type == XML_ATTRIBUTE_NODE;
        return KwPlatInternal::AnswerQueryInterface(
            static_cast<Interface*>(this),
            IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IXMLDOMNode) ||
                (element && IsEqualIID(riid, IID_IXMLDOMElement)) || (attribute && IsEqualIID(riid, IID_IXMLDOMAttribute)),
            ppv);
    }

    // Element operations. They override only where the node is an element (or an attribute),
    // so clang's check that every override is marked cannot hold for all of the template's uses.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    STDMETHODIMP get_tagName(BSTR* name) { return this->get_nodeName(name); }
    STDMETHODIMP get_name(BSTR* name) { return this->get_nodeName(name); }
    STDMETHODIMP getAttributeNode(BSTR name, IXMLDOMAttribute** out) {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        const std::string wanted = ToUtf8(name);
        for (xmlAttrPtr attr = node_->properties; attr; attr = attr->next) {
            if (QualifiedName(reinterpret_cast<xmlNodePtr>(attr)) == wanted) {
                IXMLDOMNode* node = nullptr;
                const HRESULT hr = WrapNode(doc_, reinterpret_cast<xmlNodePtr>(attr), &node);
                if (FAILED(hr)) return hr;
                *out = static_cast<IXMLDOMAttribute*>(node);
                return S_OK;
            }
        }
        return S_FALSE;
    }
    STDMETHODIMP setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** old) {
        if (old) *old = nullptr;
        xmlNodePtr attr = NodeOf(attribute, doc_);
        if (!attr || attr->type != XML_ATTRIBUTE_NODE) return E_INVALIDARG;
        if (attr->parent) return E_FAIL;  // in use on another element
        const std::string wanted = QualifiedName(attr);
        for (xmlAttrPtr existing = node_->properties; existing; existing = existing->next) {
            if (QualifiedName(reinterpret_cast<xmlNodePtr>(existing)) == wanted) {
                xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(existing));
                doc_->KeepDetached(reinterpret_cast<xmlNodePtr>(existing));
                if (old) {
                    IXMLDOMNode* node = nullptr;
                    if (SUCCEEDED(WrapNode(doc_, reinterpret_cast<xmlNodePtr>(existing), &node))) {
                        *old = static_cast<IXMLDOMAttribute*>(node);
                    }
                }
                break;
            }
        }
        xmlAttrPtr a = reinterpret_cast<xmlAttrPtr>(attr);
        a->parent = node_;
        a->next = nullptr;
        a->prev = nullptr;
        if (!node_->properties) {
            node_->properties = a;
        } else {
            xmlAttrPtr last = node_->properties;
            while (last->next) last = last->next;
            last->next = a;
            a->prev = last;
        }
        return S_OK;
    }
    STDMETHODIMP getElementsByTagName(BSTR tagName, IXMLDOMNodeList** result);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

private:
    ~XmlChild() override = default;
    void Destroy() override {
        XmlDocument* doc = doc_;
        delete this;
        doc->Release();
    }
    XmlDocument* doc_;
    xmlNodePtr node_;
};

void CollectByName(xmlNodePtr parent, const std::string& name, std::vector<xmlNodePtr>& out) {
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (name == "*" || QualifiedName(child) == name) out.push_back(child);
        CollectByName(child, name, out);
    }
}

HRESULT MakeList(XmlDocument* doc, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** out) {
    *out = new (std::nothrow) XmlNodeList(doc, std::move(nodes));
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <class Interface>
HRESULT XmlChild<Interface>::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** result) {
    if (!result) return E_INVALIDARG;
    *result = nullptr;
    std::vector<xmlNodePtr> nodes;
    CollectByName(node_, ToUtf8(tagName), nodes);
    return MakeList(doc_, std::move(nodes), result);
}

HRESULT XmlDocument::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** result) {
    if (!result) return E_INVALIDARG;
    *result = nullptr;
    std::vector<xmlNodePtr> nodes;
    const std::string name = ToUtf8(tagName);
    xmlNodePtr root = xmlDocGetRootElement(doc_);
    if (root) {
        if (name == "*" || QualifiedName(root) == name) nodes.push_back(root);
        CollectByName(root, name, nodes);
    }
    return MakeList(this, std::move(nodes), result);
}

HRESULT WrapNode(XmlDocument* doc, xmlNodePtr node, IXMLDOMNode** out) {
    *out = nullptr;
    if (node->type == XML_DOCUMENT_NODE) {
        doc->AddRef();
        *out = static_cast<IXMLDOMDocument2*>(doc);
        return S_OK;
    }
    if (node->type == XML_ELEMENT_NODE) {
        *out = new (std::nothrow) XmlChild<IXMLDOMElement>(doc, node);
    } else if (node->type == XML_ATTRIBUTE_NODE) {
        *out = new (std::nothrow) XmlChild<IXMLDOMAttribute>(doc, node);
    } else {
        *out = new (std::nothrow) XmlChild<IXMLDOMNode>(doc, node);
    }
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The tree node of a node object of the same document (null for anything else).
xmlNodePtr NodeOf(IXMLDOMNode* node, XmlDocument* doc) {
    if (!node) return nullptr;
    XmlNodeBase* base = dynamic_cast<XmlNodeBase*>(node);
    if (!base || base->Doc() != doc) return nullptr;
    return base->Node();
}

template <class Interface>
HRESULT XmlNodeImpl<Interface>::removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) {
    if (oldChild) *oldChild = nullptr;
    xmlNodePtr child = NodeOf(childNode, Doc());
    if (!child) return E_INVALIDARG;
    if (child->type == XML_ATTRIBUTE_NODE || child->parent != Node()) return E_INVALIDARG;
    xmlUnlinkNode(child);
    Keep(child);
    if (oldChild) return WrapNode(Doc(), child, oldChild);
    return S_OK;
}

template <class Interface>
HRESULT XmlNodeImpl<Interface>::appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) {
    if (outNewChild) *outNewChild = nullptr;
    xmlNodePtr child = NodeOf(newChild, Doc());
    if (!child) return E_INVALIDARG;
    if (child->type == XML_ATTRIBUTE_NODE || child->type == XML_DOCUMENT_NODE) return E_INVALIDARG;
    for (xmlNodePtr up = Node(); up; up = up->parent) {
        if (up == child) return E_INVALIDARG;  // a node cannot hold its own ancestor
    }
    if (Node()->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(Doc()->Node()->doc)) return E_FAIL;
    if (child->parent) {
        xmlUnlinkNode(child);
    }
    // Appended as the last child without merging text nodes, so the node object stays valid.
    child->parent = Node();
    child->prev = Node()->last;
    child->next = nullptr;
    if (Node()->last) {
        Node()->last->next = child;
    } else {
        Node()->children = child;
    }
    Node()->last = child;
    if (outNewChild) {
        newChild->AddRef();
        *outNewChild = newChild;
    }
    return S_OK;
}

template <class Interface>
HRESULT XmlNodeImpl<Interface>::get_xml(BSTR* xml) {
    if (!xml) return E_INVALIDARG;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return E_OUTOFMEMORY;
    xmlNodePtr node = Node();
    if (node->type == XML_DOCUMENT_NODE) node = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node));
    if (node) xmlNodeDump(buffer, node->doc, node, 0, 0);
    const HRESULT hr = MakeBstr(ToUtf16(xmlBufferContent(buffer)), xml);
    xmlBufferFree(buffer);
    return hr;
}

HRESULT Select(XmlDocument* doc, xmlNodePtr context, BSTR query, std::vector<xmlNodePtr>& out) {
    xmlDocPtr tree = reinterpret_cast<xmlDocPtr>(doc->Node());
    xmlXPathContextPtr ctx = xmlXPathNewContext(tree);
    if (!ctx) return E_OUTOFMEMORY;
    for (const auto& [prefix, uri] : doc->SelectionNamespaces()) xmlXPathRegisterNs(ctx, X(prefix), X(uri));
    ctx->node = context;
    const std::string text = ToUtf8(query);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(text), ctx);
    HRESULT hr = S_OK;
    if (!result) {
        hr = E_FAIL;
    } else if (result->type != XPATH_NODESET) {
        hr = E_FAIL;
    } else if (result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr n = result->nodesetval->nodeTab[i];
            if (n->type == XML_NAMESPACE_DECL) continue;
            out.push_back(n);
        }
    }
    if (result) xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return hr;
}

template <class Interface>
HRESULT XmlNodeImpl<Interface>::selectNodes(BSTR query, IXMLDOMNodeList** result) {
    if (!result) return E_INVALIDARG;
    *result = nullptr;
    std::vector<xmlNodePtr> nodes;
    const HRESULT hr = Select(Doc(), Node(), query, nodes);
    if (FAILED(hr)) return hr;
    return MakeList(Doc(), std::move(nodes), result);
}

template <class Interface>
HRESULT XmlNodeImpl<Interface>::selectSingleNode(BSTR query, IXMLDOMNode** result) {
    if (!result) return E_INVALIDARG;
    *result = nullptr;
    std::vector<xmlNodePtr> nodes;
    const HRESULT hr = Select(Doc(), Node(), query, nodes);
    if (FAILED(hr)) return hr;
    if (nodes.empty()) return S_FALSE;
    return WrapNode(Doc(), nodes.front(), result);
}

HRESULT XmlDocument::createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (type.vt != VT_I4 || (type.lVal != NODE_ELEMENT && type.lVal != NODE_ATTRIBUTE)) return E_INVALIDARG;
    const std::string qname = ToUtf8(name);
    const std::string uri = ToUtf8(namespaceURI);
    if (qname.empty()) return E_FAIL;
    const size_t colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? "" : qname.substr(0, colon);
    const std::string local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    if (local.empty() || (colon != std::string::npos && prefix.empty())) return E_FAIL;
    if (!prefix.empty() && uri.empty()) return E_FAIL;

    // The declaration the name refers to: the root's when it binds the same prefix to the URI.
    xmlNsPtr ns = nullptr;
    xmlNodePtr root = xmlDocGetRootElement(doc_);
    if (!uri.empty() && root) {
        for (xmlNsPtr d = root->nsDef; d; d = d->next) {
            const std::string dPrefix = d->prefix ? reinterpret_cast<const char*>(d->prefix) : "";
            if (dPrefix == prefix && uri == reinterpret_cast<const char*>(d->href)) ns = d;
        }
    }
    xmlNodePtr node = nullptr;
    if (type.lVal == NODE_ELEMENT) {
        node = xmlNewDocNode(doc_, nullptr, X(local), nullptr);
        if (!node) return E_OUTOFMEMORY;
        if (!ns && !uri.empty()) ns = xmlNewNs(node, X(uri), prefix.empty() ? nullptr : X(prefix));
        xmlSetNs(node, ns);
    } else {
        // An attribute without a prefix is in no namespace; one whose prefix the root does not
        // declare keeps its prefixed name as it is.
        const std::string attrName = ns || prefix.empty() ? local : qname;
        xmlAttrPtr attr = xmlNewDocProp(doc_, X(attrName), nullptr);
        if (!attr) return E_OUTOFMEMORY;
        attr->ns = prefix.empty() ? nullptr : ns;
        node = reinterpret_cast<xmlNodePtr>(attr);
    }
    KeepDetached(node);
    return WrapNode(this, node, out);
}

// ---- The namespace manager --------------------------------------------------------------------

class NamespaceManager final : public IMXNamespaceManager {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return KwPlatInternal::AnswerQueryInterface(
            static_cast<IMXNamespaceManager*>(this),
            IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMXNamespaceManager), ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG count = InterlockedDecrement(&refs_);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }
    STDMETHODIMP reset() override {
        contexts_.clear();
        return S_OK;
    }
    STDMETHODIMP pushNodeContext(IXMLDOMNode* contextNode, VARIANT_BOOL fDeep) override {
        XmlNodeBase* base = dynamic_cast<XmlNodeBase*>(contextNode);
        if (!base) return E_INVALIDARG;
        xmlNodePtr node = base->Node();
        if (node->type == XML_DOCUMENT_NODE) node = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node));
        Context context;
        for (xmlNodePtr n = node; n && n->type == XML_ELEMENT_NODE; n = fDeep ? n->parent : nullptr) {
            for (xmlNsPtr d = n->nsDef; d; d = d->next) {
                const std::string prefix = d->prefix ? reinterpret_cast<const char*>(d->prefix) : "";
                bool shadowed = false;
                for (const auto& [p, u] : context) shadowed = shadowed || p == prefix;
                if (!shadowed) context.emplace_back(prefix, reinterpret_cast<const char*>(d->href));
            }
        }
        contexts_.push_back(std::move(context));
        return S_OK;
    }
    STDMETHODIMP popContext() override {
        if (contexts_.empty()) return E_FAIL;
        contexts_.pop_back();
        return S_OK;
    }
    STDMETHODIMP getPrefix(const WCHAR* uri, long index, WCHAR* prefix, int* cch) override {
        if (!uri || !cch || index < 0) return E_INVALIDARG;
        if (contexts_.empty()) return E_FAIL;
        const std::string wanted = ToUtf8(uri);
        long found = 0;
        for (const auto& [p, u] : contexts_.back()) {
            if (u != wanted) continue;
            if (found++ == index) return Answer(ToUtf16(X(p)), prefix, cch);
        }
        return E_FAIL;
    }
    STDMETHODIMP getURI(const WCHAR* prefix, IXMLDOMNode* contextNode, WCHAR* uri, int* cch) override {
        if (!prefix || !cch) return E_INVALIDARG;
        const std::string wanted = ToUtf8(prefix);
        if (contextNode) {
            XmlNodeBase* base = dynamic_cast<XmlNodeBase*>(contextNode);
            if (!base) return E_INVALIDARG;
            xmlNodePtr node = base->Node();
            if (node->type == XML_ATTRIBUTE_NODE) node = node->parent;
            if (!node || node->type != XML_ELEMENT_NODE) return E_FAIL;
            xmlNsPtr ns = xmlSearchNs(node->doc, node, wanted.empty() ? nullptr : X(wanted));
            if (!ns) return E_FAIL;
            return Answer(ToUtf16(ns->href), uri, cch);
        }
        if (contexts_.empty()) return E_FAIL;
        for (const auto& [p, u] : contexts_.back()) {
            if (p == wanted) return Answer(ToUtf16(X(u)), uri, cch);
        }
        return E_FAIL;
    }

private:
    using Context = std::vector<std::pair<std::string, std::string>>;
    static HRESULT Answer(const std::u16string& text, WCHAR* buffer, int* cch) {
        const int needed = static_cast<int>(text.size()) + 1;
        if (!buffer) {
            *cch = needed;
            return S_OK;
        }
        if (*cch < needed) return E_INVALIDARG;
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        *cch = needed;
        return S_OK;
    }
    ~NamespaceManager() = default;
    LONG refs_ = 1;
    std::vector<Context> contexts_;
};

}  // namespace

namespace KwPlatInternal {

// The XML classes for CoCreateInstance (comrt.cpp); REGDB_E_CLASSNOTREG for any other class.
HRESULT CreateXmlObject(REFCLSID rclsid, LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppv) {
    IUnknown* object = nullptr;
    if (IsEqualCLSID(rclsid, CLSID_DOMDocument60)) {
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        XmlDocument* doc = new (std::nothrow) XmlDocument();
        if (!doc) return E_OUTOFMEMORY;
        if (!doc->Ok()) {
            doc->Release();
            return E_OUTOFMEMORY;
        }
        object = static_cast<IXMLDOMDocument2*>(doc);
    } else if (IsEqualCLSID(rclsid, CLSID_MXNamespaceManager60)) {
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        object = new (std::nothrow) NamespaceManager();
        if (!object) return E_OUTOFMEMORY;
    } else {
        return REGDB_E_CLASSNOTREG;
    }
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

}  // namespace KwPlatInternal
