// libcups loaded when the stand-in PostScript core first reads a PPD file, not when a process
// starts: libcups brings some thirty libraries of its own (TLS, Kerberos, Unicode, service
// discovery), which every program of the platform would otherwise map at start. Each PPD
// function the platform calls is defined here and forwards to libcups' own, which is looked up
// on its first call. Should libcups be missing, opening a PPD fails as for an unreadable file.
//
// This file is built apart and linked into the platform library with its symbols kept inside
// (see platform/CMakeLists.txt): the definitions serve the platform only and never stand in for
// libcups' own functions in a process that also links libcups.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <dlfcn.h>

namespace {

// Bound lazily: libcups itself is linked to bind at load whatever the mode, and every function
// the platform calls is found with dlsym, which binds at once; the mode only leaves the
// functions its own libraries (Kerberos, GMP and the like, not linked so) call among themselves
// unbound until they are first called, some 1,700 of them, a seventh of the time the load takes.
// Those libraries come with libcups from one distribution, so no name is missing at a later call.
void* Cups() {
    static void* const library = dlopen(KWPF_CUPS_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    return library;
}

void* CupsSymbol(const char* name) {
    void* library = Cups();
    return library ? dlsym(library, name) : nullptr;
}

}  // namespace

// A function with a result: `fail` when libcups or the function is missing.
#define KWPF_CUPS_FORWARD(result, name, params, args, fail)                                       \
    result name params {                                                                          \
        static const auto real = reinterpret_cast<decltype(&::name)>(CupsSymbol(#name));         \
        return real ? real args : fail;                                                           \
    }
#define KWPF_CUPS_FORWARD_VOID(name, params, args)                                                \
    void name params {                                                                            \
        static const auto real = reinterpret_cast<decltype(&::name)>(CupsSymbol(#name));         \
        if (real) real args;                                                                      \
    }

KWPF_CUPS_FORWARD(ppd_file_t*, ppdOpenFile, (const char* filename), (filename), nullptr)
KWPF_CUPS_FORWARD(ppd_file_t*, ppdOpenFd, (int fd), (fd), nullptr)
KWPF_CUPS_FORWARD_VOID(ppdClose, (ppd_file_t * ppd), (ppd))
KWPF_CUPS_FORWARD_VOID(ppdSetConformance, (ppd_conform_t c), (c))
KWPF_CUPS_FORWARD(ppd_status_t, ppdLastError, (int* line), (line), PPD_FILE_OPEN_ERROR)
KWPF_CUPS_FORWARD(const char*, ppdErrorString, (ppd_status_t status), (status), "libcups is not available")
KWPF_CUPS_FORWARD_VOID(ppdMarkDefaults, (ppd_file_t * ppd), (ppd))
KWPF_CUPS_FORWARD(int, ppdMarkOption, (ppd_file_t * ppd, const char* keyword, const char* option),
                  (ppd, keyword, option), 0)
KWPF_CUPS_FORWARD(int, ppdIsMarked, (ppd_file_t * ppd, const char* keyword, const char* option),
                  (ppd, keyword, option), 0)
KWPF_CUPS_FORWARD(int, ppdConflicts, (ppd_file_t * ppd), (ppd), 0)
KWPF_CUPS_FORWARD(int, ppdInstallableConflict, (ppd_file_t * ppd, const char* option, const char* choice),
                  (ppd, option, choice), 0)
KWPF_CUPS_FORWARD(ppd_option_t*, ppdFindOption, (ppd_file_t * ppd, const char* keyword), (ppd, keyword), nullptr)
KWPF_CUPS_FORWARD(ppd_option_t*, ppdFirstOption, (ppd_file_t * ppd), (ppd), nullptr)
KWPF_CUPS_FORWARD(ppd_option_t*, ppdNextOption, (ppd_file_t * ppd), (ppd), nullptr)
KWPF_CUPS_FORWARD(ppd_choice_t*, ppdFindChoice, (ppd_option_t * o, const char* option), (o, option), nullptr)
KWPF_CUPS_FORWARD(ppd_choice_t*, ppdFindMarkedChoice, (ppd_file_t * ppd, const char* keyword), (ppd, keyword),
                  nullptr)
KWPF_CUPS_FORWARD(ppd_attr_t*, ppdFindAttr, (ppd_file_t * ppd, const char* name, const char* spec),
                  (ppd, name, spec), nullptr)
KWPF_CUPS_FORWARD(ppd_attr_t*, ppdFindNextAttr, (ppd_file_t * ppd, const char* name, const char* spec),
                  (ppd, name, spec), nullptr)
KWPF_CUPS_FORWARD(ppd_coption_t*, ppdFindCustomOption, (ppd_file_t * ppd, const char* keyword), (ppd, keyword),
                  nullptr)
KWPF_CUPS_FORWARD(ppd_cparam_t*, ppdFindCustomParam, (ppd_coption_t * opt, const char* name), (opt, name),
                  nullptr)
KWPF_CUPS_FORWARD(ppd_cparam_t*, ppdFirstCustomParam, (ppd_coption_t * opt), (opt), nullptr)
KWPF_CUPS_FORWARD(ppd_cparam_t*, ppdNextCustomParam, (ppd_coption_t * opt), (opt), nullptr)
KWPF_CUPS_FORWARD(ppd_size_t*, ppdPageSize, (ppd_file_t * ppd, const char* name), (ppd, name), nullptr)
KWPF_CUPS_FORWARD(float, ppdPageLength, (ppd_file_t * ppd, const char* name), (ppd, name), 0.0f)
KWPF_CUPS_FORWARD(float, ppdPageWidth, (ppd_file_t * ppd, const char* name), (ppd, name), 0.0f)
KWPF_CUPS_FORWARD(int, ppdPageSizeLimits, (ppd_file_t * ppd, ppd_size_t* minimum, ppd_size_t* maximum),
                  (ppd, minimum, maximum), 0)
KWPF_CUPS_FORWARD(char*, ppdEmitString, (ppd_file_t * ppd, ppd_section_t section, float min_order),
                  (ppd, section, min_order), nullptr)
KWPF_CUPS_FORWARD(int, ppdLocalize, (ppd_file_t * ppd), (ppd), -1)
// libcups' file reader, which the core uses to find where an unterminated value of a PPD begins.
KWPF_CUPS_FORWARD(cups_file_t*, cupsFileOpen, (const char* filename, const char* mode), (filename, mode), nullptr)
KWPF_CUPS_FORWARD(int, cupsFileClose, (cups_file_t * fp), (fp), -1)
KWPF_CUPS_FORWARD(int, cupsFileGetChar, (cups_file_t * fp), (fp), -1)
KWPF_CUPS_FORWARD(int, cupsFilePeekChar, (cups_file_t * fp), (fp), -1)
KWPF_CUPS_FORWARD(char*, cupsFileGets, (cups_file_t * fp, char* buf, size_t buflen), (fp, buf, buflen), nullptr)

#pragma GCC diagnostic pop
