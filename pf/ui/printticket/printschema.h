// A small object layer over an XML DOM document that holds a print ticket or a print
// capabilities document: finds, adds and removes Feature, Option, Property, ScoredProperty and
// Value elements by qualified name. Qualified names always use the prefix that the document
// already declares for a namespace; the layer never declares prefixes of its own, so a name in
// a namespace the document does not declare cannot be formed (finding or removing it fails
// without changing the document).
#pragma once
#include <windows.h>

namespace Kwpf {

// The namespaces of the print schema and of XML Schema.
inline constexpr WCHAR kPsfNamespace[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr WCHAR kPskNamespace[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr WCHAR kXsdNamespace[] = u"http://www.w3.org/2001/XMLSchema";
inline constexpr WCHAR kXsiNamespace[] = u"http://www.w3.org/2001/XMLSchema-instance";

// The document, its root element and a namespace manager. Every operation returns the first
// failing DOM call's result and releases what it obtained; null required arguments give
// E_INVALIDARG. Only CPrintSchemaDom objects are made.
class CPrintSchemaDomBase {
public:
    CPrintSchemaDomBase(const CPrintSchemaDomBase&) = delete;
    CPrintSchemaDomBase& operator=(const CPrintSchemaDomBase&) = delete;
    virtual ~CPrintSchemaDomBase();

    virtual HRESULT Init(IXMLDOMDocument2* document, IPrintCoreHelper* helper);
    // Without a URI the local name; otherwise "prefix:local" (or the local name for an empty
    // prefix) with the prefix the root declares for the URI.
    virtual HRESULT GetQualifiedName(PCWSTR uri, PCWSTR localName, BSTR* qualifiedName);
    virtual HRESULT CountElements(IXMLDOMElement* element, PCWSTR uri, PCWSTR localName, LONG* count);
    // A new element appended as the parent's last child; out may be null.
    virtual HRESULT CreateElement(IXMLDOMNode* parent, PCWSTR uri, PCWSTR localName, IXMLDOMElement** element);
    virtual HRESULT SetQNameAttribute(IXMLDOMElement* element, PCWSTR attributeUri, PCWSTR attributeName,
                                      PCWSTR valueUri, PCWSTR valueLocalName, IXMLDOMAttribute** attribute);
    virtual HRESULT GetRootElement(IXMLDOMElement** root);
    virtual HRESULT GetElementAt(IXMLDOMElement* parent, PCWSTR uri, PCWSTR localName, LONG index,
                                 IXMLDOMElement** element);
    virtual HRESULT GetAttributeNode(IXMLDOMElement* element, PCWSTR attributeName, IXMLDOMAttribute** attribute);
    // Parent null: below the root.
    virtual HRESULT GetElementsByName(IXMLDOMElement* parent, PCWSTR uri, PCWSTR localName, IXMLDOMNodeList** list);
    // The first element of the list whose attribute's text equals the value exactly; S_FALSE
    // when none does.
    virtual HRESULT FindElementByAttribute(IXMLDOMNodeList* list, PCWSTR attributeName, PCWSTR value,
                                           IXMLDOMElement** element);
    // Parent null: the root. On success the caller's reference to the child is released.
    virtual HRESULT RemoveChild(IXMLDOMElement* parent, IXMLDOMElement* child);

protected:
    CPrintSchemaDomBase() = default;

    IXMLDOMDocument2* document_ = nullptr;
    IXMLDOMElement* root_ = nullptr;
    IMXNamespaceManager* namespaces_ = nullptr;
};

class CPrintSchemaDom : public CPrintSchemaDomBase {
public:
    CPrintSchemaDom() = default;

    // The first prefix the root's scope declares for the URI.
    HRESULT LookupPrefix(PCWSTR uri, BSTR* prefix);

    virtual HRESULT GetNamespaceOfQName(IXMLDOMNode* context, PCWSTR qualifiedName, BSTR* uri);
    virtual HRESULT GetLocalPart(PCWSTR qualifiedName, BSTR* localPart);
    virtual HRESULT GetPrefixPart(PCWSTR qualifiedName, BSTR* prefixPart);
    virtual HRESULT AddFeature(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** feature);
    virtual HRESULT AddOption(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, PCWSTR constrainedUri,
                              PCWSTR constrained, IXMLDOMElement** option);
    virtual HRESULT AddProperty(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** property);
    virtual HRESULT AddScoredProperty(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name,
                                      IXMLDOMElement** property);
    virtual HRESULT AddIntegerValue(IXMLDOMElement* parent, PCWSTR typeUri, PCWSTR typeName, LONG value,
                                    IXMLDOMElement** valueElement);
    virtual HRESULT AddValue(IXMLDOMElement* parent, PCWSTR typeUri, PCWSTR typeName, PCWSTR text,
                             IXMLDOMElement** valueElement);
    virtual HRESULT FindFeature(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** feature);
    virtual HRESULT FindOption(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** option);
    virtual HRESULT GetFirstOption(IXMLDOMElement* parent, IXMLDOMElement** option);
    virtual HRESULT FindProperty(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name, IXMLDOMElement** property);
    virtual HRESULT FindScoredProperty(IXMLDOMElement* parent, PCWSTR nameUri, PCWSTR name,
                                       IXMLDOMElement** property);
    virtual HRESULT GetFirstValue(IXMLDOMElement* parent, IXMLDOMElement** value);

private:
    HRESULT AddNamed(IXMLDOMElement* parent, PCWSTR elementName, PCWSTR nameUri, PCWSTR name,
                     IXMLDOMElement** element);
    HRESULT FindNamed(IXMLDOMElement* parent, PCWSTR elementName, PCWSTR nameUri, PCWSTR name,
                      IXMLDOMElement** element);
};

// ---- Element wrappers: a wrapper handed out is a new heap object the caller deletes ----------

class CPrintSchemaFeature;
class CPrintSchemaOption;
class CPrintSchemaProperty;
class CPrintSchemaValue;

class CPrintSchemaElement {
public:
    // Holds the element with the reference given (released by the destructor).
    CPrintSchemaElement(CPrintSchemaDom* dom, IXMLDOMElement* element) : dom_(dom), element_(element) {}
    CPrintSchemaElement(const CPrintSchemaElement&) = delete;
    CPrintSchemaElement& operator=(const CPrintSchemaElement&) = delete;
    virtual ~CPrintSchemaElement();

    // The qualified name into the buffer; when the capacity (characters) is smaller than its
    // length plus one, the needed capacity is stored and false returned.
    virtual bool FormatQualifiedName(PCWSTR uri, PCWSTR localName, PWSTR buffer, DWORD* capacity);
    // The wrapped element (no new reference).
    virtual IXMLDOMElement* GetElement();
    virtual CPrintSchemaDom* GetDom();

protected:
    CPrintSchemaFeature* AddFeatureBelow(PCWSTR uri, PCWSTR name);
    CPrintSchemaFeature* FindFeatureBelow(PCWSTR uri, PCWSTR name);
    bool RemoveFeatureBelow(PCWSTR uri, PCWSTR name);
    bool AppendChildBelow(CPrintSchemaElement* child);
    bool SetNameAttribute(PCWSTR uri, PCWSTR name);

    CPrintSchemaDom* dom_;
    IXMLDOMElement* element_;
};

class CPrintSchemaRoot : public CPrintSchemaElement {
public:
    // Builds its own CPrintSchemaDom over the document; IsValid tells whether that worked.
    CPrintSchemaRoot(IXMLDOMDocument2* document, IPrintCoreHelper* helper);
    ~CPrintSchemaRoot() override;
    bool IsValid() const { return dom_ != nullptr && element_ != nullptr; }

    virtual CPrintSchemaFeature* AddFeature(PCWSTR uri, PCWSTR name);
    virtual CPrintSchemaFeature* FindFeature(PCWSTR uri, PCWSTR name);
    virtual bool RemoveFeature(PCWSTR uri, PCWSTR name);
    virtual bool AppendChild(CPrintSchemaElement* child);
};

class CPrintSchemaDocument : public CPrintSchemaRoot {
public:
    using CPrintSchemaRoot::CPrintSchemaRoot;
};

class CPrintSchemaFeature : public CPrintSchemaElement {
public:
    using CPrintSchemaElement::CPrintSchemaElement;

    virtual bool SetName(PCWSTR uri, PCWSTR name);
    virtual CPrintSchemaFeature* AddFeature(PCWSTR uri, PCWSTR name);
    virtual CPrintSchemaFeature* FindFeature(PCWSTR uri, PCWSTR name);
    virtual bool RemoveFeature(PCWSTR uri, PCWSTR name);
    virtual bool AppendChild(CPrintSchemaElement* child);
    virtual CPrintSchemaProperty* AddProperty(PCWSTR uri, PCWSTR name);
    virtual CPrintSchemaOption* AddOption(PCWSTR uri, PCWSTR name, PCWSTR constrainedUri, PCWSTR constrained);
    virtual CPrintSchemaOption* FindOption(PCWSTR uri, PCWSTR name);
    virtual CPrintSchemaOption* GetFirstOption();
    virtual bool RemoveOption(PCWSTR uri, PCWSTR name);
    virtual bool RemoveFirstOption();
};

class CPrintSchemaOption : public CPrintSchemaElement {
public:
    using CPrintSchemaElement::CPrintSchemaElement;

    virtual CPrintSchemaProperty* AddScoredProperty(PCWSTR uri, PCWSTR name);
    virtual CPrintSchemaProperty* FindScoredProperty(PCWSTR uri, PCWSTR name);
    virtual bool RemoveScoredProperty(PCWSTR uri, PCWSTR name);
    // The "name" attribute's text; without one, the text of the OptionName scored property's
    // value. Capacity rule of FormatQualifiedName.
    virtual bool GetName(PWSTR buffer, DWORD* capacity);
    // The namespace URI and local name of the "name" attribute (both freed on failure).
    virtual bool GetNameParts(BSTR* uri, BSTR* localName);
    virtual bool SetName(PCWSTR uri, PCWSTR name);
};

class CPrintSchemaProperty : public CPrintSchemaElement {
public:
    using CPrintSchemaElement::CPrintSchemaElement;

    virtual CPrintSchemaValue* AddStringValue(PCWSTR text);
    virtual CPrintSchemaValue* AddQNameValue(PCWSTR uri, PCWSTR localName);
    virtual CPrintSchemaValue* AddIntegerValue(LONG value);
    virtual CPrintSchemaValue* GetValue();
    virtual bool RemoveValue();
};

class CPrintSchemaValue : public CPrintSchemaElement {
public:
    using CPrintSchemaElement::CPrintSchemaElement;

    virtual bool GetText(PWSTR buffer, DWORD* capacity);
};

}  // namespace Kwpf
