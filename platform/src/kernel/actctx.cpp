// Activation contexts: the stand-in has a single side-by-side world, so a context only has to
// exist, be counted and be released; activating one changes nothing.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>

namespace {

// Built on first use, so calls made while other statics are still being constructed find it ready.
// It guards the set in Contexts(), which every reader and writer below must hold it for.
std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

std::set<HANDLE>& Contexts() {
    static std::set<HANDLE> contexts;
    return contexts;
}

// Counts from 1 because DeactivateActCtx takes zero as an invalid cookie. It is atomic, since
// ActivateActCtx draws from it after letting go of the lock.
std::atomic<ULONG_PTR> g_nextCookie{1};

}  // namespace

HANDLE CreateActCtxW(PCACTCTXW pActCtx) {
    if (!pActCtx || pActCtx->cbSize < sizeof(ACTCTXW) || !pActCtx->lpSource || !*pActCtx->lpSource) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (GetFileAttributesW(pActCtx->lpSource) == INVALID_FILE_ATTRIBUTES) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The one-byte allocation only supplies a unique address to serve as the handle; ReleaseActCtx
    // must delete it as the same char type.
    HANDLE context = reinterpret_cast<HANDLE>(new char(0));
    std::lock_guard<std::mutex> lock(Lock());
    Contexts().insert(context);
    return context;
}

BOOL ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
    if (!lpCookie) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(Lock());
        // Null and INVALID_HANDLE_VALUE pass without a lookup; any other handle must still be in
        // the set.
        if (hActCtx && hActCtx != INVALID_HANDLE_VALUE && !Contexts().count(hActCtx)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    *lpCookie = g_nextCookie++;
    return TRUE;
}

BOOL DeactivateActCtx(DWORD, ULONG_PTR ulCookie) {
    if (!ulCookie) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void ReleaseActCtx(HANDLE hActCtx) {
    std::lock_guard<std::mutex> lock(Lock());
    // Erasing first makes the set decide ownership: a null, unknown or already released handle
    // erases nothing, so nothing is deleted twice.
    if (Contexts().erase(hActCtx)) delete reinterpret_cast<char*>(hActCtx);
}

namespace KwPlat {
size_t CountActivationContexts() {
    std::lock_guard<std::mutex> lock(Lock());
    return Contexts().size();
}
}  // namespace KwPlat
