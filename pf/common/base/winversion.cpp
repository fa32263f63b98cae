/*
 * Answers questions about the Windows version in two ways. The "or later" tests let the system
 * compare through VerifyVersionInfoW, while the class number is read from GetVersionExW and mapped
 * by hand.
 */
#include "base/winversion.h"

namespace Kwpf {

bool IsWindowsVersionOrLater(DWORD major, DWORD minor) {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    DWORDLONG mask = 0;
    // The minor number counts only when the major numbers are equal, so 6.0 passes a test for 5.1.
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, mask) != FALSE;
}

bool IsWindowsVistaOrLater() {
    // The version cannot change while the process runs.
    static const bool answer = IsWindowsVersionOrLater(6, 0);
    return answer;
}

int GetWindowsVersionClass() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info) || info.dwMajorVersion <= 4) {
        return 0;
    }
    if (info.dwMajorVersion == 5) {
        switch (info.dwMinorVersion) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 0;
        }
    }
    // Only major version 6 gets class 4; a reported 10.0 gives 0.
    return info.dwMajorVersion == 6 ? 4 : 0;
}

}  // namespace Kwpf
