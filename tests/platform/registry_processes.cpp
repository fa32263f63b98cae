// The registry stand-in under several processes: writers that change different values at once
// all keep their change, a registry change is one atomic write, and a writer killed in the
// middle leaves neither a temporary file nor half of its change.
#include <fcntl.h>
#include <kwplat/control.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testmachine.h"

namespace {

namespace fs = std::filesystem;

const char16_t kKeyPath[] = u"Software\\Kw\\Writers";

HKEY CreateKey() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

bool SetDword(HKEY key, const std::u16string& name, DWORD value) {
    return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

// The value, or ~0u when it is missing.
DWORD GetDword(HKEY key, const std::u16string& name) {
    DWORD value = ~0u, size = sizeof value;
    if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
        return ~0u;
    }
    return value;
}

// Runs `body` in a child process; the child's exit status is 0 when body returned true.
template <typename Body>
pid_t Spawn(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Temporary files beside the hives (what a writer makes before its rename).
std::vector<std::string> Temporaries(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "registry")) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 6 || (name.substr(name.size() - 6) != ".kwreg" && name.substr(name.size() - 5) != ".lock")) {
            found.push_back(name);
        }
    }
    return found;
}

class RegistryProcessesTest : public KwTest::MachineTest {};

constexpr int kWriters = 8;

// Eight processes each write their own value again and again, and bump one shared counter in a
// registry change (read, add one, write): no write of one process undoes another's.
TEST_F(RegistryProcessesTest, EightWritersAtOnceKeepEveryChange) {
    constexpr DWORD kRounds = 12;
    HKEY key = CreateKey();
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(SetDword(key, u"Counter", 0));
    RegCloseKey(key);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        children.push_back(Spawn([w] {
            HKEY mine = CreateKey();
            if (!mine) return false;
            const std::u16string name = u"Writer" + std::u16string(1, char16_t(u'0' + w));
            bool ok = true;
            for (DWORD round = 1; round <= kRounds && ok; ++round) {
                ok = SetDword(mine, name, round);
                KwPlat::BeginRegistryChange();
                const DWORD counter = GetDword(mine, u"Counter");
                ok = ok && counter != ~0u && SetDword(mine, u"Counter", counter + 1);
                ok = KwPlat::EndRegistryChange() && ok;
            }
            RegCloseKey(mine);
            return ok;
        }));
    }
    for (pid_t child : children) EXPECT_EQ(WaitFor(child), 0);

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int w = 0; w < kWriters; ++w) {
        const std::u16string name = u"Writer" + std::u16string(1, char16_t(u'0' + w));
        EXPECT_EQ(GetDword(key, name), kRounds) << "writer " << w;
    }
    EXPECT_EQ(GetDword(key, u"Counter"), kWriters * kRounds);
    RegCloseKey(key);
    EXPECT_TRUE(Temporaries(machine_.Root()).empty());
}

// Within a registry change the process sees its own writes at once; other processes see none of
// them until the end, and then all of them.
TEST_F(RegistryProcessesTest, AChangeIsSeenWholeByOthersOnlyAtItsEnd) {
    HKEY key = CreateKey();
    ASSERT_NE(key, nullptr);
    // Another process, started before the change (a process started within it would share its
    // memory): it looks when told to through a pipe.
    const auto otherSeesWhenTold = [](int fds[2], DWORD a, DWORD b) {
        if (pipe(fds) != 0) return pid_t(-1);
        return Spawn([fds, a, b] {
            char go = 0;
            if (read(fds[0], &go, 1) != 1) return false;
            HKEY k = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
            const bool same = GetDword(k, u"A") == a && GetDword(k, u"B") == b;
            RegCloseKey(k);
            return same;
        });
    };
    const auto tell = [](int fds[2], pid_t child) {
        const char go = 1;
        const bool told = write(fds[1], &go, 1) == 1;
        close(fds[0]);
        close(fds[1]);
        return told && WaitFor(child) == 0;
    };
    int during[2], after[2];
    const pid_t duringChild = otherSeesWhenTold(during, ~0u, ~0u);
    const pid_t afterChild = otherSeesWhenTold(after, 1, 2);
    ASSERT_GT(duringChild, 0);
    ASSERT_GT(afterChild, 0);
    KwPlat::BeginRegistryChange();
    ASSERT_TRUE(SetDword(key, u"A", 1));
    ASSERT_TRUE(SetDword(key, u"B", 2));
    EXPECT_EQ(GetDword(key, u"A"), 1u);
    EXPECT_TRUE(tell(during, duringChild));
    ASSERT_TRUE(KwPlat::EndRegistryChange());
    EXPECT_TRUE(tell(after, afterChild));
    RegCloseKey(key);
}

// A writer killed at any moment of its changes leaves the old or the new state of its change
// (both values equal), and the next writer's open sweeps any temporary file it left.
TEST_F(RegistryProcessesTest, AWriterKilledMidChangeLeavesNoTemporaryAndNoHalfChange) {
    // A large value makes each write long enough to be interrupted.
    const std::string padding(512 * 1024, 'x');
    for (int round = 0; round < 12; ++round) {
        const pid_t child = Spawn([&padding] {
            HKEY key = CreateKey();
            for (DWORD i = 1;; ++i) {
                KwPlat::BeginRegistryChange();
                SetDword(key, u"A", i);
                RegSetValueExW(key, u"Padding", 0, REG_BINARY, reinterpret_cast<const BYTE*>(padding.data()),
                               static_cast<DWORD>(padding.size() - i % 7));
                SetDword(key, u"B", i);
                KwPlat::EndRegistryChange();
            }
            return true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 3));
        kill(child, SIGKILL);
        WaitFor(child);

        HKEY key = CreateKey();
        ASSERT_NE(key, nullptr) << "round " << round;
        ASSERT_TRUE(SetDword(key, u"Probe", DWORD(round)));  // the next writer
        EXPECT_EQ(GetDword(key, u"A"), GetDword(key, u"B")) << "round " << round;
        RegCloseKey(key);
        EXPECT_EQ(Temporaries(machine_.Root()), std::vector<std::string>()) << "round " << round;
    }
}

// What another process changes between two questions is in the second answer: printer lists
// and driver queries read several keys at one look at the registry, and that look is not kept
// for the next question.
TEST_F(RegistryProcessesTest, PrintersAndDriversChangedByAnotherProcessAreSeenNextTime) {
    KwPlat::PrinterDefinition first;
    first.name = u"Kw First";
    first.driverName = u"Kw Driver";
    first.dataFile = u"FIRST.PPD";
    ASSERT_TRUE(KwPlat::AddPrinter(first));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(first.name.data(), &printer, nullptr));
    const auto names = [] {
        DWORD needed = 0, count = 0;
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed + 1);
        std::vector<std::u16string> out;
        if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
            for (DWORD i = 0; i < count; ++i) out.push_back(info[i].pPrinterName);
        }
        return out;
    };
    const auto dataFile = [printer] {
        std::vector<BYTE> buffer(4096);
        DWORD needed = 0;
        if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
            return std::u16string(u"(failed)");
        }
        return std::u16string(reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data())->pDataFile);
    };
    EXPECT_EQ(names(), std::vector<std::u16string>{u"Kw First"});
    const std::u16string before = dataFile();
    EXPECT_NE(before.find(u"FIRST.PPD"), std::u16string::npos) << std::string(before.begin(), before.end());

    const pid_t child = Spawn([] {
        KwPlat::PrinterDefinition second;
        second.name = u"Kw Second";
        second.driverName = u"Kw Other Driver";
        second.dataFile = u"SECOND.PPD";
        KwPlat::PrinterDefinition changed;
        changed.name = u"Kw First";
        changed.driverName = u"Kw Driver";
        changed.dataFile = u"CHANGED.PPD";
        return KwPlat::AddPrinter(second) && KwPlat::AddPrinter(changed);
    });
    ASSERT_EQ(WaitFor(child), 0);

    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Kw First", u"Kw Second"}));
    const std::u16string after = dataFile();
    EXPECT_NE(after.find(u"CHANGED.PPD"), std::u16string::npos) << std::string(after.begin(), after.end());
    ClosePrinter(printer);
}

}  // namespace

namespace {

// Reads do not look at the hive's file again and again: a run of reads (opening the key too)
// costs no look while nothing writes, and a value another process writes in between is in the
// next answer.
TEST_F(RegistryProcessesTest, ReadsLookAtTheHiveOnlyWhenAnotherWriterChangedIt) {
    HKEY key = CreateKey();
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(SetDword(key, u"A", 1));
    const unsigned long before = KwPlat::GetRegistryFileLooks();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(GetDword(key, u"A"), 1u);
        HKEY opened = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &opened), ERROR_SUCCESS);
        RegCloseKey(opened);
        DWORD values = 0;
        ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(values, 1u);
    }
    EXPECT_EQ(KwPlat::GetRegistryFileLooks(), before) << "no look while nothing changed";

    const pid_t child = Spawn([] {
        HKEY other = CreateKey();
        const bool set = other && SetDword(other, u"A", 2) && SetDword(other, u"B", 3);
        if (other) RegCloseKey(other);
        return set;
    });
    ASSERT_EQ(WaitFor(child), 0);
    EXPECT_EQ(GetDword(key, u"A"), 2u);
    EXPECT_EQ(GetDword(key, u"B"), 3u);
    EXPECT_EQ(KwPlat::GetRegistryFileLooks(), before + 1) << "one look for the other process's writes";
    RegCloseKey(key);
}

// A printer's data is read by its key's path again and again: whatever a read found there (the
// key, or none) holds only until the key is made or removed, by this process or another, and
// the same path in another machine root names another key.
TEST_F(RegistryProcessesTest, APrinterDataKeyMadeOrRemovedAnywhereIsSeenByTheNextRead) {
    KwPlat::PrinterDefinition definition;
    definition.name = u"Kw Cached";
    definition.driverName = u"Kw Driver";
    definition.dataFile = u"CACHED.PPD";
    ASSERT_TRUE(KwPlat::AddPrinter(definition));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(definition.name.data(), &printer, nullptr));
    const std::u16string key = u"PrinterDriverData\\Cached";
    const std::u16string full = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Kw Cached\\" + key;
    const auto read = [&] {
        DWORD value = 0, type = 0, needed = 0;
        const DWORD s = GetPrinterDataExW(printer, key.c_str(), u"V", &type, reinterpret_cast<BYTE*>(&value),
                                          sizeof value, &needed);
        return s == ERROR_SUCCESS ? value : s == ERROR_FILE_NOT_FOUND ? ~0u : ~1u;
    };
    const auto set = [&](DWORD value) {
        return SetPrinterDataExW(printer, key.c_str(), u"V", REG_DWORD, reinterpret_cast<BYTE*>(&value),
                                 sizeof value) == ERROR_SUCCESS;
    };
    const std::string first = KwPlat::GetMachineRoot();
    const std::string second = first + "/second";
    const auto inSecond = [&](bool on) {
        KwPlat::SetMachineRoot(on ? second : first);
        return true;
    };
    struct Step {
        const char* what;
        bool inChild;
        std::function<bool()> act;
        DWORD expected;  // ~0u: not found
    } steps[] = {
        {"no key yet", false, [] { return true; }, ~0u},
        {"another process makes it", true, [&] { return set(1); }, 1},
        {"this process removes it with its tree", false,
         [&] { return RegDeleteTreeW(HKEY_LOCAL_MACHINE, full.c_str()) == ERROR_SUCCESS; }, ~0u},
        {"this process makes it", false, [&] { return set(2); }, 2},
        {"another process removes it", true,
         [&] { return RegDeleteKeyW(HKEY_LOCAL_MACHINE, full.c_str()) == ERROR_SUCCESS; }, ~0u},
        {"another process makes it again", true, [&] { return set(3); }, 3},
        {"another machine root, where the printer has no such key", false,
         [&] { return inSecond(true) && KwPlat::AddPrinter(definition); }, ~0u},
        {"the key made there", false, [&] { return set(4); }, 4},
        {"the first machine root again", false, [&] { return inSecond(false); }, 3},
        {"and the second", false, [&] { return inSecond(true); }, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.inChild) {
            ASSERT_EQ(WaitFor(Spawn(step.act)), 0);
        } else {
            ASSERT_TRUE(step.act());
        }
        EXPECT_EQ(read(), step.expected);
        EXPECT_EQ(read(), step.expected) << "read again";
    }
    KwPlat::SetMachineRoot(first);
    ClosePrinter(printer);
}

}  // namespace

namespace {

// What a process that has read a hive sees, and what its next write keeps, when the hive's file
// changed behind its back in ways its name, size and times do not tell.
class RegistryStaleHiveTest : public RegistryProcessesTest {
protected:
    // A child process writes C=9 over the C=7 this process holds, in the machine root `root`;
    // returns the hive file's bytes after it.
    std::string ChildWritesC(const std::string& root) {
        const pid_t child = Spawn([root] {
            KwPlat::SetMachineRoot(root);
            HKEY k = CreateKey();
            const bool set = k && SetDword(k, u"C", 9);
            if (k) RegCloseKey(k);
            return set;
        });
        EXPECT_EQ(WaitFor(child), 0);
        return KwTest::ReadHostFile(root + "/registry/HKEY_CURRENT_USER.kwreg");
    }

    // A value as a fresh process reads it: a child that names the machine root another way,
    // so that nothing it holds from this process stands for the hive.
    DWORD ReadInAFreshProcess(const std::u16string& name) {
        int fds[2];
        if (pipe(fds) != 0) return ~0u;
        const pid_t child = fork();
        if (child == 0) {
            KwPlat::SetMachineRoot(KwPlat::GetMachineRoot() + "/.");
            HKEY k = nullptr;
            DWORD value = ~0u;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &k) == ERROR_SUCCESS) value = GetDword(k, name);
            _exit(write(fds[1], &value, sizeof value) == sizeof value ? 0 : 1);
        }
        close(fds[1]);
        DWORD value = ~0u;
        if (read(fds[0], &value, sizeof value) != sizeof value) value = ~0u;
        close(fds[0]);
        WaitFor(child);
        return value;
    }
};

// The hive file comes back with the inode number, size and modification time this process saw,
// holding what another process wrote: as a filesystem with one-second times that hands a freed
// inode number straight back gives it after another process's write within the same second, or
// a file rewritten in place with its time set back. The next read sees the other process's value
// where the registry learnt of the write, and the next write keeps it in every case.
TEST_F(RegistryStaleHiveTest, AHiveChangedWithTheSameNameSizeAndTimeIsNotTakenForTheOneHeld) {
    enum class How { WrittenByAnotherProcess, RewrittenInPlaceByOtherMeans };
    for (How how : {How::WrittenByAnotherProcess, How::RewrittenInPlaceByOtherMeans}) {
        SCOPED_TRACE(how == How::WrittenByAnotherProcess ? "another process's write" : "rewritten in place");
        KwTest::ScopedMachine machine;
        HKEY key = CreateKey();
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(SetDword(key, u"A", 1));
        ASSERT_TRUE(SetDword(key, u"C", 7));
        ASSERT_EQ(GetDword(key, u"C"), 7u);
        const std::string hive = machine.Root() + "/registry/HKEY_CURRENT_USER.kwreg";
        struct stat seen {};
        ASSERT_EQ(stat(hive.c_str(), &seen), 0);
        // The inode this process saw stays in use under another name, as the filesystem would
        // hand it back.
        const std::string kept = machine.Root() + "/kept-hive";
        ASSERT_EQ(link(hive.c_str(), kept.c_str()), 0);

        std::string written;
        if (how == How::WrittenByAnotherProcess) {
            written = ChildWritesC(machine.Root());
        } else {
            // Another machine root with the same hive gives the bytes, without a write here.
            KwTest::ScopedMachine elsewhere;
            fs::create_directories(fs::path(elsewhere.Root()) / "registry");
            fs::copy_file(hive, fs::path(elsewhere.Root()) / "registry" / "HKEY_CURRENT_USER.kwreg");
            written = ChildWritesC(elsewhere.Root());
            KwPlat::SetMachineRoot(machine.Root());
        }
        ASSERT_EQ(written.size(), static_cast<size_t>(seen.st_size));
        KwTest::WriteHostFile(kept, written);  // in place: the same inode
        const struct timespec times[2] = {seen.st_atim, seen.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, kept.c_str(), times, 0), 0);
        ASSERT_EQ(rename(kept.c_str(), hive.c_str()), 0);
        struct stat now {};
        ASSERT_EQ(stat(hive.c_str(), &now), 0);
        ASSERT_EQ(now.st_ino, seen.st_ino);
        ASSERT_EQ(now.st_size, seen.st_size);
        ASSERT_EQ(now.st_mtim.tv_sec, seen.st_mtim.tv_sec);
        ASSERT_EQ(now.st_mtim.tv_nsec, seen.st_mtim.tv_nsec);

        if (how == How::WrittenByAnotherProcess) {
            EXPECT_EQ(GetDword(key, u"C"), 9u) << "a stale read";
        }
        ASSERT_TRUE(SetDword(key, u"B", 2));
        EXPECT_EQ(GetDword(key, u"C"), 9u);
        EXPECT_EQ(ReadInAFreshProcess(u"C"), 9u) << "the write undid the other one";
        EXPECT_EQ(ReadInAFreshProcess(u"B"), 2u);
        RegCloseKey(key);
    }
}

// A hive file put in place without its count of writes raised: by a writer killed between its
// rename and its count, or an older copy of the same length put back by other means (renamed
// in, or written in place with its own older times). A process that has read the hive reads
// what the file now holds at its next read, as a process started now does.
TEST_F(RegistryStaleHiveTest, AHivePutInPlaceWithoutItsCountRaisedIsSeenByTheNextRead) {
    enum class How { WriterKilledBeforeItsCount, OlderCopyRenamedIn, OlderCopyWrittenInPlace };
    for (How how : {How::WriterKilledBeforeItsCount, How::OlderCopyRenamedIn, How::OlderCopyWrittenInPlace}) {
        SCOPED_TRACE(static_cast<int>(how));
        KwTest::ScopedMachine machine;
        HKEY key = CreateKey();
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(SetDword(key, u"C", 7));
        ASSERT_EQ(GetDword(key, u"C"), 7u);
        const std::string hive = machine.Root() + "/registry/HKEY_CURRENT_USER.kwreg";
        const std::string older = KwTest::ReadHostFile(hive);
        std::string replacement;
        DWORD expected = 0;
        if (how == How::WriterKilledBeforeItsCount) {
            // The file a writer of C=9 renames into place, written in another machine root.
            KwTest::ScopedMachine elsewhere;
            fs::create_directories(fs::path(elsewhere.Root()) / "registry");
            fs::copy_file(hive, fs::path(elsewhere.Root()) / "registry" / "HKEY_CURRENT_USER.kwreg");
            replacement = ChildWritesC(elsewhere.Root());
            KwPlat::SetMachineRoot(machine.Root());
            expected = 9;
        } else {
            ChildWritesC(machine.Root());
            ASSERT_EQ(GetDword(key, u"C"), 9u);
            replacement = older;
            expected = 7;
        }
        ASSERT_EQ(replacement.size(), older.size());
        if (how == How::OlderCopyWrittenInPlace) {
            struct stat before {};
            ASSERT_EQ(stat(hive.c_str(), &before), 0);
            KwTest::WriteHostFile(hive, replacement);
            struct timespec times[2] = {before.st_atim, before.st_mtim};
            times[1].tv_sec -= 60;  // the copy's own, older time
            ASSERT_EQ(utimensat(AT_FDCWD, hive.c_str(), times, 0), 0);
        } else {
            KwTest::WriteHostFile(hive + ".put", replacement);
            ASSERT_EQ(rename((hive + ".put").c_str(), hive.c_str()), 0);
        }
        EXPECT_EQ(GetDword(key, u"C"), expected) << "a stale read";
        EXPECT_EQ(ReadInAFreshProcess(u"C"), expected);
        RegCloseKey(key);
    }
}

// A process that has read a hive keeps reading what is written after the registry folder or the
// hive's lock file was removed and made again (a machine reset, a test's fresh root), and a
// folder removed is read as empty.
TEST_F(RegistryStaleHiveTest, ARegistryFolderOrLockFileMadeAgainIsSeenByAProcessThatReadBefore) {
    enum class Removed { Folder, LockFile, FolderNothingWrittenAfter };
    for (Removed removed : {Removed::Folder, Removed::LockFile, Removed::FolderNothingWrittenAfter}) {
        SCOPED_TRACE(static_cast<int>(removed));
        KwTest::ScopedMachine machine;
        HKEY key = CreateKey();
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(SetDword(key, u"C", 7));
        ASSERT_EQ(GetDword(key, u"C"), 7u);
        ASSERT_EQ(GetDword(key, u"C"), 7u);
        const fs::path folder = fs::path(machine.Root()) / "registry";
        if (removed == Removed::LockFile) {
            ASSERT_TRUE(fs::remove(folder / "HKEY_CURRENT_USER.kwreg.lock"));
        } else {
            ASSERT_GT(fs::remove_all(folder), 0u);
        }
        if (removed == Removed::FolderNothingWrittenAfter) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(GetDword(key, u"C"), ~0u);
            HKEY opened = nullptr;
            EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
        } else {
            EXPECT_EQ(ChildWritesC(machine.Root()).empty(), false);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(GetDword(key, u"C"), 9u) << "read " << i;
        }
        RegCloseKey(key);
    }
}

// A registry change whose hive's lock file is removed while it holds it, and another writer
// that then locks the new lock file and writes to the same hive: the change does not write its
// older copy of the hive over that write. Either it is written with it, or it is refused and
// says so.
TEST_F(RegistryStaleHiveTest, AChangeWhoseLockFileWasRemovedDoesNotUndoAnotherWrite) {
    HKEY key = CreateKey();
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(SetDword(key, u"Counter", 0));
    RegCloseKey(key);
    int ready[2], go[2], result[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(result), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        HKEY mine = CreateKey();
        KwPlat::BeginRegistryChange();
        const DWORD counter = GetDword(mine, u"Counter");
        bool ok = SetDword(mine, u"Counter", counter + 1);
        char byte = 1;
        ok = write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1 && ok;
        const char ended = KwPlat::EndRegistryChange() ? 1 : 0;
        ok = write(result[1], &ended, 1) == 1 && ok;
        _exit(ok ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_TRUE(fs::remove(fs::path(machine_.Root()) / "registry" / "HKEY_CURRENT_USER.kwreg.lock"));
    const pid_t other = Spawn([] {
        HKEY mine = CreateKey();
        return mine && SetDword(mine, u"Other", 5);
    });
    ASSERT_EQ(WaitFor(other), 0);
    byte = 1;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    char ended = 0;
    ASSERT_EQ(read(result[0], &ended, 1), 1);
    EXPECT_EQ(WaitFor(holder), 0);
    for (int fd : {ready[0], ready[1], go[0], go[1], result[0], result[1]}) close(fd);

    EXPECT_EQ(ReadInAFreshProcess(u"Other"), 5u) << "the change undid the other write";
    EXPECT_EQ(ReadInAFreshProcess(u"Counter"), ended ? 1u : 0u) << "the change said " << (ended ? "yes" : "no");
}

}  // namespace

namespace {

// A hive's lock file cut to nothing while processes hold it (a machine root copied over a live
// one): the next read or write in a process that has read the hive goes on, with the values
// the hive holds, and sees what another process writes after.
TEST_F(RegistryStaleHiveTest, ALockFileCutShortIsNoCrashForAProcessThatReadTheHive) {
    const std::string lock = machine_.Root() + "/registry/HKEY_CURRENT_USER.kwreg.lock";
    for (const bool writeNext : {false, true}) {
        SCOPED_TRACE(writeNext ? "a write next" : "a read next");
        // In a process of its own: a crash there is a failure here, not the end of the tests.
        const pid_t child = Spawn([&] {
            HKEY key = CreateKey();
            if (!key || !SetDword(key, u"C", 7) || GetDword(key, u"C") != 7) return false;
            if (truncate(lock.c_str(), 0) != 0) return false;
            const DWORD expected = writeNext ? 8 : 7;
            if (writeNext && !SetDword(key, u"C", 8)) return false;
            if (GetDword(key, u"C") != expected) return false;
            const pid_t other = Spawn([] {
                HKEY k = CreateKey();
                return k && SetDword(k, u"C", 9);
            });
            return WaitFor(other) == 0 && GetDword(key, u"C") == 9;
        });
        const int status = WaitFor(child);
        EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

}  // namespace
