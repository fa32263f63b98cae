// Control interface of the stand-in platform for print-time device contexts: who answers the
// escapes of a printer's device context (the rendering plug-in behind the core driver, or a
// test's recorder), and what the shell was asked to open.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct HDC__;

namespace KwPlat {

// Answers one ExtEscape on a device context made for `printer`: (context, printer name, escape,
// input size, input, output size, output) -> the escape's answer. Called without any lock of the
// platform held; the buffers belong to the caller for the duration of the call.
using EscapeHandler = std::function<int(HDC__* hdc, const std::u16string& printer, int escape, int inputSize,
                                        const void* input, int outputSize, void* output)>;

// Installs the handler for contexts of the named printer (compared ignoring case); an empty name
// installs the handler for every printer that has none of its own. A null handler removes it.
// Handlers live for the process (not per machine root).
void SetEscapeHandler(const std::u16string& printer, EscapeHandler handler);
// Removes every handler.
void ClearEscapeHandlers();

// The printer driver's document events, as the spooler hands them to the driver's configuration
// side: (context, event, input size, input, output size, output) -> the event's answer
// (DOCUMENTEVENT_SUCCESS, _UNSUPPORTED or _FAILURE). With a route installed for a printer, a
// device context made for it asks DOCUMENTEVENT_QUERYFILTER once, and ExtEscape on it first
// sends DOCUMENTEVENT_ESCAPE (a DOCEVENT_ESCAPE with the escape's code and input) when the
// filter lists that event or the driver answered no filter. An escape the event answers with
// DOCUMENTEVENT_SUCCESS is taken there: ExtEscape returns 1 and the renderer never sees it.
using DocumentEventRoute = std::function<int(HDC__* hdc, int event, unsigned long inputSize, void* input,
                                             unsigned long outputSize, void* output)>;
// Installs the route for contexts of the named printer (compared ignoring case); null removes it.
void SetDocumentEventRoute(const std::u16string& printer, DocumentEventRoute route);

// Told of the document calls of a printer context, after the stand-in's own step: "StartDoc"
// (with the new job id), "StartPage", "EndPage", "EndDoc", "AbortDoc". Null removes it.
using DocumentObserver = std::function<void(HDC__* hdc, const std::u16string& printer, const char* call,
                                            unsigned jobId)>;
void SetDocumentObserver(DocumentObserver observer);

// The calls of ShellExecuteW since the last clear.
struct ShellExecuteRecord {
    std::u16string operation;
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    int showCommand = 0;
};
std::vector<ShellExecuteRecord> GetShellExecuted();
void ClearShellExecuted();

}  // namespace KwPlat
