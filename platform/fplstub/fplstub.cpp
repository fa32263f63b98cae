// Stand-in of the printer maker's printer plug-in file (".fpl"): a library with the entry the
// configuration plug-in looks up and string resources of its own (8308, the language number).
// Built complete and without its entry.
#define KW_EXPORT extern "C" __attribute__((visibility("default")))

KW_EXPORT const char KwResourceLibraryText[] =
    "KWRESLIB 1\n"
    "[strings]\n"
    "8308 = \"1041\"\n";

#ifndef KWFPL_NO_ENTRY
KW_EXPORT int OupmFunction(int, void*, void*) { return 0; }
#endif
