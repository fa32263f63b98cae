// Library start and end of kwuiplug. The COM entry points arrive with the plug-in entry.
#include "globals.h"

namespace {

// Builds the process-wide objects when the library loads, before the driver core calls in,
// and destroys them in reverse order when it unloads.
struct LibraryObjects {
    LibraryObjects() { Kwpf::BuildLoadTimeObjects(Kwpf::EPlugInFlavour::ConfigurationUi); }
    ~LibraryObjects() { Kwpf::DestroyLoadTimeObjects(); }
};

const LibraryObjects g_libraryObjects;

}  // namespace
