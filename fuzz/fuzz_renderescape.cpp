// Feeds what the configuration side (or any application on the device context) sends the
// rendering plug-in: its private escapes, the job data stream, the job information file (".qjd")
// read from the temporary folder, and the name=value settings blob.
//
// Input: byte 0 selects the path. 0: the rest is a ".qjd" file, read and deleted as at the start
// of a document. 1: the rest is a settings blob. 2: the rest is a job data stream. Otherwise the
// rest is a sequence of escapes, each one byte choosing the escape, one byte the output room
// and two bytes (little-endian) the input size, followed by that many input bytes.
#include <kwplat/control.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/escape.h"
#include "common/oempdev.h"
#include "fuzzprinter.h"
#include "jobheader/renderdata.h"

namespace {

const char16_t kJobDataFile[] = u"C:\\Windows\\Temp\\fuzz.qjd";

constexpr ULONG kEscapes[] = {Kwpf::kQueryEscSupport,     Kwpf::ESC_WRITE_JOB_DATA, Kwpf::ESC_START_DOC,
                              Kwpf::ESC_QUERY,            Kwpf::ESC_OPEN_JOB_DATA_FILE, Kwpf::ESC_PAGE_POSTSCRIPT,
                              Kwpf::ESC_KWPV,             Kwpf::ESC_FORM_QUEUE_NOTICE, 0x78657258};

// The DEVMODE of the device context: public part, then the core's part up to the plug-in's.
struct Devmode {
    DEVMODEW publicPart{};
    BYTE core[200] = {};
};

// An exactly sized copy, so that a read past the end is caught.
std::unique_ptr<BYTE[]> Exact(const uint8_t* data, size_t size) {
    std::unique_ptr<BYTE[]> copy(new BYTE[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("renderescape");
    KwFuzz::MakeFolderOf(kJobDataFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t path = data[0];
    ++data;
    --size;

    Devmode devmode;
    devmode.publicPart.dmSize = sizeof(DEVMODEW);
    devmode.publicPart.dmDriverExtra = sizeof(devmode.core);
    const WORD coreSize = 120;
    std::memcpy(devmode.core + Kwpf::kPsCoreBlockOffsetAt, &coreSize, sizeof(coreSize));
    DEVOBJ devobj{};
    devobj.dwSize = sizeof(devobj);
    devobj.pPublicDM = &devmode.publicPart;
    Kwpf::COemPDEVPS pdev;
    const DWORD privatePart[4] = {16, 0x4B575046, 1, 0};
    pdev.SetPrivateDevmode(privatePart);
    pdev.document = new Kwpf::DocumentInfoPS();

    std::unique_ptr<BYTE[]> input = Exact(data, size);
    switch (path) {
    case 0: {
        KwFuzz::WriteInputFile(KwPlat::MapPath(kJobDataFile), data, size);
        Kwpf::CEscapeStreamData stream(&devobj, &pdev);
        stream.ReadAndDelete(kJobDataFile);
        break;
    }
    case 1: pdev.document->ApplySettingsBlob(input.get(), static_cast<DWORD>(size)); break;
    case 2: pdev.document->ParseJobData(input.get(), static_cast<DWORD>(size)); break;
    default: {
        Kwpf::CEscapePS escape(&devobj, &pdev);
        size_t at = 0;
        while (size - at >= 4) {
            const ULONG code = kEscapes[input[at] % std::size(kEscapes)];
            const ULONG outSize = input[at + 1] * 4u;
            const size_t inSize = std::min<size_t>(input[at + 2] | (input[at + 3] << 8), size - at - 4);
            at += 4;
            std::unique_ptr<BYTE[]> in = Exact(input.get() + at, inSize);
            std::unique_ptr<BYTE[]> out(new BYTE[outSize ? outSize : 1]);
            escape.Dispatch(code, static_cast<ULONG>(inSize), inSize ? in.get() : nullptr, outSize,
                            outSize ? out.get() : nullptr);
            at += inSize;
        }
        break;
    }
    }
    delete pdev.document;
    pdev.document = nullptr;
    return 0;
}
