// Feeds form files to the scanner that finds a form's page data before it is registered on the
// printer: the lines up to the form line, the closing universal exit in the file's tail.
//
// Input: the form file's bytes.
#include <kwplat/control.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzprinter.h"
#include "pagecontent/formfile.h"

namespace {

const char16_t kFormPath[] = u"C:\\fuzz\\form.frm";
long g_round = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("uiformfile");
    KwFuzz::MakeFolderOf(kFormPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwFuzz::WriteInputFile(KwPlat::MapPath(kFormPath), data, size, ++g_round);
    Kwpf::CKwFormFile form;
    if (!form.OpenForm(kFormPath, Kwpf::CKwFile::ModeRead, u".frm")) return 0;
    if (form.Scan()) {
        // What the job would send lies inside the file.
        if (form.GetDataStart() > form.GetDataEnd() || form.GetDataEnd() > form.GetFileSize() ||
            form.GetFileSize() != size) {
            std::abort();
        }
    }
    form.GetFormName();
    return 0;
}
