// The XML DOM (documents, elements, attributes, node lists, XPath selection) and the namespace
// manager, as far as the plug-ins use them. Objects are made with CoCreateInstance for the two
// classes below; every other class is not registered. Texts are BSTRs or UTF-16 strings.
#pragma once
#include "win/types.h"
#include "win/error.h"
#include "win/com.h"

// ---- Variants: only the kinds the DOM calls take --------------------------------------------

typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef unsigned short VARTYPE;
#define VT_EMPTY 0
#define VT_I4 3
#define VT_BSTR 8
#define VT_BOOL 11

typedef struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        BSTR bstrVal;
        VARIANT_BOOL boolVal;
    };
} VARIANT;

#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#endif
#define CLSCTX_INPROC_SERVER 0x1

// Node types of createNode and get_nodeType.
typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_DOCUMENT = 9,
} DOMNodeType;

// {88D96A05-F192-11D4-A65F-0040963251E5}
inline constexpr CLSID CLSID_DOMDocument60 = {
    0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
// {88D96A11-F192-11D4-A65F-0040963251E5}
inline constexpr CLSID CLSID_MXNamespaceManager60 = {
    0x88D96A11, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

// {2933BF80-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMNode = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF82-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMNodeList = {
    0x2933BF82, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF85-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMAttribute = {
    0x2933BF85, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF86-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMElement = {
    0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF81-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMDocument = {
    0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF95-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMDocument2 = {
    0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {C90352F6-643C-4FBC-BB23-E996EB2D51FD}
inline constexpr IID IID_IMXNamespaceManager = {
    0xC90352F6, 0x643C, 0x4FBC, {0xBB, 0x23, 0xE9, 0x96, 0xEB, 0x2D, 0x51, 0xFD}};

struct IXMLDOMNodeList;

// One node. Node objects hold their document alive; a node removed from the tree stays valid
// (and may be appended again) until the document is released.
struct IXMLDOMNode : public IUnknown {
    STDMETHOD(get_nodeName)(BSTR* name) PURE;
    STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
    STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
    STDMETHOD(removeChild)(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) PURE;
    STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) PURE;
    STDMETHOD(get_namespaceURI)(BSTR* namespaceURI) PURE;
    STDMETHOD(get_text)(BSTR* text) PURE;
    STDMETHOD(put_text)(BSTR text) PURE;
    STDMETHOD(get_xml)(BSTR* xmlString) PURE;
    // XPath 1.0; prefixes are those of the document's "SelectionNamespaces" property.
    STDMETHOD(selectNodes)(BSTR queryString, IXMLDOMNodeList** resultList) PURE;
    STDMETHOD(selectSingleNode)(BSTR queryString, IXMLDOMNode** resultNode) PURE;

protected:
    ~IXMLDOMNode() = default;
};

// A list taken when it was made (later changes of the tree do not change it).
struct IXMLDOMNodeList : public IUnknown {
    STDMETHOD(get_item)(long index, IXMLDOMNode** listItem) PURE;
    STDMETHOD(get_length)(long* listLength) PURE;
    STDMETHOD(nextNode)(IXMLDOMNode** nextItem) PURE;
    STDMETHOD(reset)() PURE;

protected:
    ~IXMLDOMNodeList() = default;
};

struct IXMLDOMAttribute : public IXMLDOMNode {
    STDMETHOD(get_name)(BSTR* attributeName) PURE;

protected:
    ~IXMLDOMAttribute() = default;
};

struct IXMLDOMElement : public IXMLDOMNode {
    STDMETHOD(get_tagName)(BSTR* tagName) PURE;
    STDMETHOD(getAttributeNode)(BSTR name, IXMLDOMAttribute** attributeNode) PURE;
    STDMETHOD(setAttributeNode)(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) PURE;
    // Descendants (not the element itself) whose qualified name is the text given; "*" for all.
    STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** resultList) PURE;

protected:
    ~IXMLDOMElement() = default;
};

struct IXMLDOMDocument : public IXMLDOMNode {
    STDMETHOD(get_documentElement)(IXMLDOMElement** DOMElement) PURE;
    // Type: VT_I4 NODE_ELEMENT or NODE_ATTRIBUTE. The name may carry a prefix, which is bound
    // to the namespace URI given.
    STDMETHOD(createNode)(VARIANT Type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) PURE;
    STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** resultList) PURE;
    STDMETHOD(loadXML)(BSTR bstrXML, VARIANT_BOOL* isSuccessful) PURE;

protected:
    ~IXMLDOMDocument() = default;
};

struct IXMLDOMDocument2 : public IXMLDOMDocument {
    // Only "SelectionNamespaces" (a VT_BSTR of xmlns declarations separated by spaces).
    STDMETHOD(setProperty)(BSTR name, VARIANT value) PURE;
    STDMETHOD(getProperty)(BSTR name, VARIANT* value) PURE;

protected:
    ~IXMLDOMDocument2() = default;
};

// A stack of namespace contexts. Prefix and URI answers: with a null buffer the needed length
// (characters, with the terminating zero) is stored in *pcch; otherwise *pcch is the buffer's
// capacity and the text is copied (E_INVALIDARG when it does not fit). E_FAIL when nothing is
// declared.
struct IMXNamespaceManager : public IUnknown {
    STDMETHOD(reset)() PURE;
    STDMETHOD(pushNodeContext)(IXMLDOMNode* contextNode, VARIANT_BOOL fDeep) PURE;
    STDMETHOD(popContext)() PURE;
    STDMETHOD(getPrefix)(const WCHAR* pwszNamespaceURI, long nIndex, WCHAR* pwchPrefix, int* pcchPrefix) PURE;
    STDMETHOD(getURI)(const WCHAR* pwchPrefix, IXMLDOMNode* pContextNode, WCHAR* pwchUri, int* pcchUri) PURE;

protected:
    ~IMXNamespaceManager() = default;
};

// Makes an object of CLSID_DOMDocument60 or CLSID_MXNamespaceManager60; no aggregation.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
