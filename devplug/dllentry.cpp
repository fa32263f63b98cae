// The plug-in's one export: the host calls it to obtain the family's factory and ends the
// factory through its destroy operation.
#include <new>

#include "tobin2.h"

extern "C" __attribute__((visibility("default"))) IPmdDeviceFactory* pmd_create_factory() {
    return new (std::nothrow) CTobin2Factory();
}
