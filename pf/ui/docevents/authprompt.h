// The outside authentication prompt: when the device's accounting is done by an outside tool,
// the user's credentials for a job are asked by a COM component that the tool installs. This
// describes the fields to it, lets it ask, and copies the answers into a fixed answer area, the
// password only in its protected (scrambled Base64) form.
#pragma once
#include <windows.h>

#include "jobheader/jobinfo.h"
#include "model/accountingprobe.h"

namespace Kwpf {

// The component's first class and interface (asks a domain as well).
// {8970D370-46AA-4BA5-807D-625599B5D5FF}
inline constexpr CLSID CLSID_KwAuthPrompt1 = {
    0x8970D370, 0x46AA, 0x4BA5, {0x80, 0x7D, 0x62, 0x55, 0x99, 0xB5, 0xD5, 0xFF}};
// {5DC6B71B-245B-4CDE-B71C-FB79DC7AD14F}
inline constexpr IID IID_KwAuthPrompt1 = {
    0x5DC6B71B, 0x245B, 0x4CDE, {0xB7, 0x1C, 0xFB, 0x79, 0xDC, 0x7A, 0xD1, 0x4F}};
// The second class is the accounting component itself, asked through its own interface.
inline constexpr CLSID CLSID_KwAuthPrompt2 = CLSID_KwAccountingComponent;
inline constexpr IID IID_KwAuthPrompt2 = IID_KwAccountingComponent;

// Size of the buffer the component writes its answers into.
constexpr LONG kAuthPromptAnswerSize = 1024;
// The string of the printer plug-in library that holds the prompt's language number.
constexpr UINT kAuthPromptLanguageStringId = 8308;

// What both component interfaces offer, by position after IUnknown's three methods. Lists are
// NUL-separated texts ended by an extra NUL.
struct IKwAuthPrompt : public IUnknown {
    STDMETHOD(SetLanguage)(LONG language) PURE;                                          // 3
    STDMETHOD(Reserved)() PURE;                                                          // 4
    // 0 when the field is accepted.
    STDMETHOD_(LONG, DeclareField)(LPCSTR name, LPCSTR attributes) PURE;                  // 5
    // 0 answered, 1 cancelled by the user, anything else a failure. The answers come back as
    // name/value pairs in the buffer.
    STDMETHOD_(LONG, Ask)(HWND parent, LPCSTR names, LPSTR answers, LONG answersSize) PURE;  // 6

protected:
    ~IKwAuthPrompt() = default;
};

struct ExternalAuthPromptRequest {
    BYTE storePasswordScrambled = 1;
    JobInfoPromptArea* answers = nullptr;
    IKwAuthPrompt* component = nullptr;  // filled while asking
    BYTE firstClass = 0;                 // filled: the first class was made
};

// Makes the component (first class, else second), asks and fills the answer area. The caller has
// initialised COM; this uninitialises it once before returning on every path. True when the
// user answered; false otherwise, with *cancelled set when the user cancelled.
bool RunExternalAuthPrompt(ExternalAuthPromptRequest& request, HWND parent, bool* cancelled);

// Scrambles a text of at most 128 bytes and Base64-encodes it into `output` (NUL-terminated,
// at most 178 characters); false when the text is too long or encoding fails.
bool ScrambleAndBase64Encode(const char* text, char* output, size_t outputSize);

// The language number for the prompt: the leading decimal digits of string 8308 of the printer
// plug-in library; 0 when it cannot be had.
LONG GetAuthPromptLanguage();

}  // namespace Kwpf
