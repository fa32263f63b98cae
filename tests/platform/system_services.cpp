// Critical sections, UUIDs, the Windows version, modules and the machine's switches.
#include <kwplat/control.h>
#include <windows.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>

#include "../../platform/src/kernel/platform_internal.h"
#include "testmachine.h"

namespace {

class SystemServicesTest : public KwTest::MachineTest {
protected:
    // Runs even when an ASSERT leaves the test early, so the 6.1.7601 set by the version test
    // cannot reach the next one, which expects 10.0.19045.
    void TearDown() override { KwPlat::SetWindowsVersion(10, 0, 19045); }
};

// KWPF_MACHINE_NO_SYNC gives up the machine's flushes to the disk only for a clear yes: a value
// that says no, or one not understood, keeps the files safe from a power cut.
TEST_F(SystemServicesTest, OnlyAClearYesTurnsAMachineSwitchOn) {
    // The whole value must match, ignoring case: " 1" fails for its leading blank, "yes please"
    // for its tail, and "2" shows that a non-zero number is not enough. The null pointer is the
    // unset case.
    const struct {
        const char* value;
        bool on;
    } cases[] = {
        {"1", true},      {"true", true},       {"TRUE", true}, {"Yes", true},     {"on", true},
        {"ON", true},     {nullptr, false},     {"", false},    {"0", false},      {"false", false},
        {"FALSE", false}, {"no", false},        {"off", false}, {"Off", false},    {"2", false},
        {" 1", false},    {"yes please", false},
    };
    for (const auto& c : cases) {
        // The null entry is swapped for a text because a null char pointer must not be streamed.
        EXPECT_EQ(KwPlatInternal::SwitchedOn(c.value), c.on) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(SystemServicesTest, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);  // the owner enters again without blocking
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    // Two enters and one successful try make three entries, and each needs its own leave.
    EXPECT_EQ(cs.RecursionCount, 3);
    // Starts as true, so the check below passes only if the thread really ran and was refused. The
    // try has to come from another thread, since the owner would simply get in again.
    std::atomic<bool> otherGot{true};
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs) != FALSE; }).join();
    EXPECT_FALSE(otherGot);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    // Three entries less two leaves is one, so the section still belongs to the main thread.
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs) != FALSE; }).join();
    EXPECT_FALSE(otherGot);  // still held once
    LeaveCriticalSection(&cs);

    // Two threads adding under the lock lose no update.
    long counter = 0;
    // The read and the write are separate steps on a plain long, so only the lock keeps them
    // together. Without it both threads could read 5 and both write 6, and the total would fall
    // short of 2 x 20000.
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            EnterCriticalSection(&cs);
            long v = counter;
            counter = v + 1;
            LeaveCriticalSection(&cs);
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    DeleteCriticalSection(&cs);

    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, GetCurrentThreadId());
    EXPECT_NE(GetCurrentProcessId(), 0u);
}

TEST_F(SystemServicesTest, UuidTextIsLowerCaseVersion4) {
    std::set<std::u16string> seen;
    for (int i = 0; i < 50; ++i) {
        UUID u;
        ASSERT_EQ(UuidCreate(&u), RPC_S_OK);
        RPC_WSTR text = nullptr;
        ASSERT_EQ(UuidToStringW(&u, &text), RPC_S_OK);
        std::u16string w(text);
        std::string s(w.begin(), w.end());
        ASSERT_EQ(s.size(), 36u) << s;
        for (size_t k = 0; k < s.size(); ++k) {
            // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23, giving 32
            // digits + 4 dashes = 36 characters.
            bool dash = k == 8 || k == 13 || k == 18 || k == 23;
            EXPECT_TRUE(dash ? s[k] == '-' : ((s[k] >= '0' && s[k] <= '9') || (s[k] >= 'a' && s[k] <= 'f'))) << s;
        }
        EXPECT_EQ(s[14], '4') << s;                                  // version 4
        // Character 19 opens the fourth group. Its top two bits are 10, which leaves 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos) << s;  // RFC 4122 variant
        seen.insert(w);
        EXPECT_EQ(RpcStringFreeW(&text), RPC_S_OK);
        // Freeing also clears the caller's pointer, which is why its address is passed.
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(seen.size(), 50u);
    // The first three fields print as numbers, high digit first, whatever their byte order in
    // memory. The last eight bytes print in array order, with a dash after the second.
    UUID fixed{0x01234567, 0x89ab, 0xcdef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
    RPC_WSTR text = nullptr;
    ASSERT_EQ(UuidToStringW(&fixed, &text), RPC_S_OK);
    EXPECT_EQ(std::u16string(text), u"01234567-89ab-cdef-0123-456789abcdef");
    RpcStringFreeW(&text);
}

TEST_F(SystemServicesTest, VersionReportAndVerify) {
    OSVERSIONINFOEXW ex{};
    // The size tells the call which structure it was given, so it must be set first. The cast
    // works because the longer structure begins with the fields of the shorter.
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 10u);
    EXPECT_EQ(ex.dwMinorVersion, 0u);
    EXPECT_EQ(ex.dwBuildNumber, 19045u);
    EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    OSVERSIONINFOW plain{};
    // One byte short matches neither structure, so the call must refuse it.
    plain.dwOSVersionInfoSize = sizeof plain - 1;
    EXPECT_FALSE(GetVersionExW(&plain));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    KwPlat::SetWindowsVersion(6, 1, 7601);
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwMajorVersion, 6u);
    EXPECT_EQ(plain.dwMinorVersion, 1u);

    // Each row is compared with the running 6.1.7601, which stands on the left of the condition.
    // For 5.9 the major 6 > 5 settles it and the minor is not weighed; for build 7602, 7601 >=
    // 7602 is false.
    struct Case {
        DWORD major, minor, build;
        BYTE condition;
        bool withBuild;
        bool pass;
    } cases[] = {
        {6, 0, 0, VER_GREATER_EQUAL, false, true},   {6, 1, 0, VER_GREATER_EQUAL, false, true},
        {6, 2, 0, VER_GREATER_EQUAL, false, false},  {5, 9, 0, VER_GREATER_EQUAL, false, true},  // major decides
        {6, 1, 0, VER_EQUAL, false, true},           {6, 1, 0, VER_GREATER, false, false},
        {6, 0, 0, VER_GREATER, false, true},         {7, 0, 0, VER_LESS, false, true},
        {6, 1, 7600, VER_GREATER_EQUAL, true, true}, {6, 1, 7602, VER_GREATER_EQUAL, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << "." << c.build << " cond " << int(c.condition));
        OSVERSIONINFOEXW want{};
        want.dwOSVersionInfoSize = sizeof want;
        want.dwMajorVersion = c.major;
        want.dwMinorVersion = c.minor;
        want.dwBuildNumber = c.build;
        DWORD mask = VER_MAJORVERSION | VER_MINORVERSION | (c.withBuild ? VER_BUILDNUMBER : 0);
        // The mask picks the fields to compare and this value carries the operator for each, so a
        // field must be entered in both.
        ULONGLONG cond = VerSetConditionMask(0, VER_MAJORVERSION, c.condition);
        cond = VerSetConditionMask(cond, VER_MINORVERSION, c.condition);
        if (c.withBuild) cond = VerSetConditionMask(cond, VER_BUILDNUMBER, c.condition);
        // Cleared so that the code read below can only come from this call.
        SetLastError(0);
        EXPECT_EQ(VerifyVersionInfoW(&want, mask, cond) != FALSE, c.pass);
        if (!c.pass) {
            EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);
        }
    }
}

TEST_F(SystemServicesTest, BuiltinModulesAndFiles) {
    // The reported name has the module's own fixed spelling, not the caller's: "Kernel32.dll"
    // comes back as KERNEL32.DLL, and a missing extension is filled in.
    struct Case {
        const char16_t* load;
        const char16_t* fileName;
    } cases[] = {
        {u"ws2_32", u"C:\\Windows\\System32\\WS2_32.dll"},
        {u"Kernel32.dll", u"C:\\Windows\\System32\\KERNEL32.DLL"},
        {u"SHELL32.DLL", u"C:\\Windows\\System32\\SHELL32.dll"},
        {u"C:\\Windows\\System32\\user32.dll", u"C:\\Windows\\System32\\USER32.dll"},
        {u"advapi32", u"C:\\Windows\\System32\\ADVAPI32.dll"},
    };
    for (const auto& c : cases) {
        HMODULE m = LoadLibraryW(c.load);
        ASSERT_NE(m, nullptr);
        WCHAR name[MAX_PATH];
        DWORD n = GetModuleFileNameW(m, name, MAX_PATH);
        EXPECT_EQ(std::u16string(name, n), c.fileName);
        EXPECT_EQ(GetModuleHandleW(c.fileName), m);
        EXPECT_TRUE(FreeLibrary(m));
    }
    // Reference counts: the module stays until the last FreeLibrary.
    HMODULE a = LoadLibraryA("Ws2_32");
    HMODULE b = LoadLibraryA("WS2_32.DLL");
    EXPECT_EQ(a, b);
    EXPECT_NE(GetProcAddress(a, "WSAStartup"), nullptr);
    EXPECT_EQ(GetProcAddress(a, "NoSuchProc"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(a));
    // GetModuleHandleW adds no reference, so this lookup does not disturb the count; b still holds
    // the module.
    EXPECT_EQ(GetModuleHandleW(u"ws2_32"), a);
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(GetModuleHandleW(u"ws2_32"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(FreeLibrary(b));

    EXPECT_EQ(LoadLibraryW(u"nosuch.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // A file that is neither a shared library nor a resource library the loader knows.
    KwTest::WriteHostFile(machine_.Root() + "/c/plug/junk.dll", "not a library");
    EXPECT_EQ(LoadLibraryExW(u"C:\\plug\\junk.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    // The same file now gives another error, so it is the flag that is refused here, not the
    // content.
    EXPECT_EQ(LoadLibraryExW(u"C:\\plug\\junk.dll", nullptr, 0x00010000), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);

    // The host program.
    WCHAR self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::u16string me(self, n);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(me.rfind(u"C:\\Program Files\\kwpf\\", 0), 0u);
    EXPECT_EQ(me.substr(me.size() - 4), u".exe");
    WCHAR small[5];
    // Five units hold four characters and the terminator. A cut name returns the full buffer size,
    // not the length copied.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(small), u"C:\\P");
}

// A bare name is looked for in the system folder, the Windows folder and C:\ at each load: a
// file that appears, changes its name or goes between two loads is seen at the next one, also
// when the folder was last changed long ago and the loads before found nothing there.
TEST_F(SystemServicesTest, BareNamesSeeFilesThatCameOrWentSinceTheLastLoad) {
    const std::string system = KwPlat::MapPath(u"C:\\Windows\\System32\\");
    const std::string windows = KwPlat::MapPath(u"C:\\Windows\\");
    const std::string library = "KWRESLIB 1\n[strings]\n1 = \"here\"\n";
    // Having a file in it guarantees that the system folder exists before its times are set.
    KwTest::WriteHostFile(system + "/placeholder.txt", "x");
    auto age = [&] {  // the folders as a long-installed system has them
        // The first entry is the access time, the second the modification time.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        for (const std::string& folder : {system, windows, KwPlat::MapPath(u"C:\\")}) {
            ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0) << folder;
        }
    };
    auto load = [] { return LoadLibraryExW(u"kwlate", nullptr, LOAD_LIBRARY_AS_DATAFILE); };
    auto nameOf = [](HMODULE m) {
        WCHAR name[MAX_PATH];
        const DWORD n = GetModuleFileNameW(m, name, MAX_PATH);
        return std::u16string(name, n);
    };

    age();
    EXPECT_EQ(load(), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // The second miss gives the loader a chance to rely on the first; the file written next must
    // be found all the same.
    EXPECT_EQ(load(), nullptr);

    // It came, under another case: found by its name ignoring case.
    KwTest::WriteHostFile(system + "/KwLate.DLL", library);
    HMODULE m = load();
    ASSERT_NE(m, nullptr) << GetLastError();
    // The name follows the one asked for plus .dll, not the KwLate.DLL on the disk.
    EXPECT_EQ(nameOf(m), u"C:\\Windows\\System32\\kwlate.dll");
    EXPECT_TRUE(FreeLibrary(m));

    // It moved from the system folder to the Windows folder.
    age();
    // A successful load just before the move, so that a remembered location would now be wrong. It
    // is freed first, or the next load could be answered by the module still in memory.
    m = load();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(FreeLibrary(m));
    ASSERT_EQ(rename((system + "/KwLate.DLL").c_str(), (windows + "/kwlate.dll").c_str()), 0);
    m = load();
    ASSERT_NE(m, nullptr) << GetLastError();
    EXPECT_EQ(nameOf(m), u"C:\\Windows\\kwlate.dll");
    EXPECT_TRUE(FreeLibrary(m));

    // It went.
    age();
    ASSERT_NE(m = load(), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
    ASSERT_EQ(unlink((windows + "/kwlate.dll").c_str()), 0);
    EXPECT_EQ(load(), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
