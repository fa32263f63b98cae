// Security descriptors written as text.
#pragma once
#include "win/types.h"

#define SDDL_REVISION_1 1

// The stand-in understands one descriptor text: "D:P(A;;FA;;;OW)", a protected access list that
// gives the object's owner full access and nobody else any. A file created with it (CreateFileW
// with SECURITY_ATTRIBUTES) can be opened by its owner only. Every other text fails with
// ERROR_CALL_NOT_IMPLEMENTED. The descriptor is released with LocalFree.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PVOID* SecurityDescriptor, ULONG* SecurityDescriptorSize);
