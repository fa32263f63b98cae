// Library start and end of kwrndplug. The COM entry points arrive with the rendering plug-in.
#include "globals.h"

namespace {

// Builds the process-wide objects when the library loads, before the PostScript core calls
// in, and destroys them in reverse order when it unloads.
struct LibraryObjects {
    LibraryObjects() { Kwpf::BuildLoadTimeObjects(Kwpf::EPlugInFlavour::Rendering); }
    ~LibraryObjects() { Kwpf::DestroyLoadTimeObjects(); }
};

const LibraryObjects g_libraryObjects;

}  // namespace
