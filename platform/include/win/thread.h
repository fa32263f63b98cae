// Threads started by a library, the library's own release from such a thread, the debugger
// output and the system time as a FILETIME.
#pragma once
#include "win/types.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

// Starts a thread at once (dwCreationFlags 0 only; any other flag fails with
// ERROR_CALL_NOT_IMPLEMENTED). The attributes and stack size are ignored. The handle is closed
// with CloseHandle; closing it does not stop the thread.
HANDLE CreateThread(LPVOID lpThreadAttributes, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId);
// Releases one reference of the module and ends the calling thread; never returns.
[[noreturn]] void FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode);
// Text for an attached debugger; none is attached here, so the text goes nowhere unless a test
// captures it (KwPlat::CaptureDebugOutput).
void OutputDebugStringW(LPCWSTR lpOutputString);
// The system time (the clock that GetSystemTime reads) in 100-nanosecond units since 1601.
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
