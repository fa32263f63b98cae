// Feeds DEVMODEs from the outside (public part, a core part and the plug-in's private part) to
// the private DEVMODE handling: locating and checking the part, converting and merging it into
// an output part, copying a stored default, and reading and writing values through the light
// settings access.
//
// Input: byte 0 selects the core kind and the variants, byte 1 the output buffer size, byte 2
// what the output part holds; the rest is the full DEVMODE as an application would hand it over.
#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devmode/devmodehandler.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "model/devicemodel.h"
#include "model/lightsettings.h"
#include "settings/privatedm.h"

namespace {

constexpr char16_t kPrinterName[] = u"KW Fuzz Printer";
HANDLE g_printer = nullptr;

// A heap block of exactly the bytes given, so that a read past its end is caught.
std::unique_ptr<BYTE[]> Exact(const BYTE* data, size_t size) {
    std::unique_ptr<BYTE[]> block(new BYTE[size ? size : 1]);
    if (size) {
        std::memcpy(block.get(), data, size);
    }
    return block;
}

void ExerciseLightAccess(Kwpf::CDevmodeHandler& handler, DEVMODEW* devmode, BYTE* part) {
    if (!devmode) {
        return;
    }
    handler.ApplyCustomizedDefaults(devmode, part, nullptr);
    Kwpf::CDMLiteAccess* light = handler.GetLightAccess();
    if (!light) {
        return;
    }
    static const char* const kFeatures[] = {"ToneMode", "BindingOrder", "BindingMargin", "PassCount",
                                            "StartPage", "JobSerial", "PDLKind", "Orientation",
                                            "PaperSize", "InputBin", "NoSuchFeature"};
    for (const char* feature : kFeatures) {
        std::string option;
        light->GetOption(feature, option);
        int32_t number = 0;
        light->GetOptionInt(feature, &number);
        std::vector<std::string> options;
        light->GetOptionList(feature, options);
    }
    light->SetOptionInt("ToneMode", 2);
    light->SetOptionInt("StartPage", 7);
    light->SetOption("Orientation", "2");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    KwFuzz::UseFreshMachine("devmode");
    // A ".dxdm" default file among the printer's driver files.
    if (!KwFuzz::InstallSamplePrinter(kPrinterName, g_printer, {u"kwmf4500.dxdm"})) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const BYTE mode = data[0];
    const BYTE outputChoice = data[1];
    const BYTE outputContent = data[2];
    data += 3;
    size -= 3;

    const LONG kind = (mode & 1) ? Kwpf::kCoreKindPostScript : Kwpf::kCoreKindUnidrv;
    Kwpf::SetPpdModelValue(kind);

    // A stored default made of the same bytes (printer data), or none.
    if (mode & 2) {
        if (size > 0 && size <= Kwpf::kMaxPrivateDevmodeSize) {
            SetPrinterDataExW(g_printer, u"PrinterDriverData", u"Default OEM DevMode", REG_BINARY,
                              const_cast<BYTE*>(data), static_cast<DWORD>(size));
        }
    } else {
        DeletePrinterDataExW(g_printer, u"PrinterDriverData", u"Default OEM DevMode");
    }

    // The application's DEVMODE, in a buffer of exactly its bytes.
    std::unique_ptr<BYTE[]> input = Exact(data, size);
    auto* devmode = reinterpret_cast<DEVMODEW*>(input.get());
    const DWORD bufferSize = static_cast<DWORD>(size);
    BYTE* part = Kwpf::LocatePrivateDevmode(devmode, bufferSize, kind);

    // The core checks the public DEVMODE before it calls the plug-in: it hands over only a
    // DEVMODE whose own sizes lie inside the buffer.
    const bool publicValid = size >= sizeof(DEVMODEW) && devmode->dmSize >= offsetof(DEVMODEW, dmFields) &&
                             static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra <= size;
    DEVMODEW* publicIn = publicValid ? devmode : nullptr;

    // A handler keeps a stored default once it has one: a new handler reads the one just stored,
    // the long-lived one (the common case, and much faster) has none.
    static Kwpf::CDevmodeHandler* lasting = new Kwpf::CDevmodeHandler(g_printer, Kwpf::kHandlerSideConfiguration);
    std::unique_ptr<Kwpf::CDevmodeHandler> fresh;
    if (mode & 2) {
        fresh = std::make_unique<Kwpf::CDevmodeHandler>(g_printer, (mode & 4) ? Kwpf::kHandlerSideRendering
                                                                              : Kwpf::kHandlerSideConfiguration);
    }
    Kwpf::CDevmodeHandler& handler = fresh ? *fresh : *lasting;
    // The long-lived handler's part size never changes: asked once (it looks up the driver's
    // files each time).
    static const DWORD lastingSize = lasting->GetPrivateDevmodeSize();
    const DWORD partSize = fresh ? handler.GetPrivateDevmodeSize() : lastingSize;

    // The output part: about the size the core was told, filled as the core would (its
    // defaults), with an intact header or with whatever the input says.
    DWORD outputSize = partSize;
    switch (outputChoice & 3) {
    case 1: outputSize = outputChoice >> 2; break;                  // far too small
    case 2: outputSize = partSize > 8 ? partSize - (outputChoice >> 5) : partSize; break;
    case 3: outputSize = partSize + (outputChoice >> 2); break;
    default: break;
    }
    std::unique_ptr<BYTE[]> output(new BYTE[outputSize ? outputSize : 1]);
    std::memset(output.get(), outputContent, outputSize);
    if ((outputContent & 1) && outputSize >= Kwpf::kPrivateDevmodeHeaderSize) {
        Kwpf::WritePartDword(output.get(), Kwpf::kPartSizeOffset, partSize);
        Kwpf::WritePartDword(output.get(), Kwpf::kPartSignatureOffset, Kwpf::kPrivateDevmodeSignature);
        Kwpf::WritePartDword(output.get(), Kwpf::kPartVersionOffset, Kwpf::PrivateDevmodeVersion);
        std::memcpy(output.get() + 12, output.get(), 12);
    }

    // The public output DEVMODE: a copy of the input when the core would accept it.
    std::unique_ptr<BYTE[]> publicOutCopy;
    DEVMODEW* publicOut = nullptr;
    if (publicIn) {
        publicOutCopy = Exact(input.get(), static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra);
        publicOut = reinterpret_cast<DEVMODEW*>(publicOutCopy.get());
    }

    OEMDMPARAM request{};
    request.cbSize = sizeof(request);
    request.hPrinter = g_printer;
    request.pPublicDMIn = publicIn;
    request.pPublicDMOut = publicOut;
    request.pOEMDMOut = output.get();
    request.cbBufSize = outputSize;

    // The core hands the part over inside the input DEVMODE, or as its own copy whose header it
    // has checked (a block of exactly the size the header claims).
    std::unique_ptr<BYTE[]> standalone;
    if (part && publicIn && Kwpf::CDevmodeHandler::PartExtentInDevmode(publicIn, part)) {
        request.pOEMDMIn = part;
    } else if (mode & 8) {
        const size_t claimed = size >= 4 ? Kwpf::ReadPartDword(data, 0) : 0;
        if (claimed >= 8 && claimed <= size) {
            standalone = Exact(data, claimed);
            request.pOEMDMIn = standalone.get();
        }
    }

    switch ((mode >> 4) & 3) {
    case 0: handler.Convert(&request); break;
    case 1: handler.Merge(&request); break;
    case 2: handler.CopyStoredDefault(&request, (mode & 0x40) != 0); break;
    default:
        handler.Merge(&request);
        handler.Convert(&request);
        break;
    }
    if (mode & 0x80) {
        ExerciseLightAccess(handler, publicIn, part && publicIn ? part : nullptr);
        // The output part after the merge, read through a light access bounded by its buffer.
        Kwpf::CDMLiteAccess light(g_printer, nullptr, publicOut, output.get(), nullptr, outputSize);
        std::string option;
        light.GetOption("ToneMode", option);
    }
    return 0;
}
