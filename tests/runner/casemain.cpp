// The main of every test program. Runs as GoogleTest's own main, unless asked with
// --kwpf_suite=NAME to run one test suite with every case in a process of its own: the program
// starts once, then forks a child per case, which runs that case alone and ends, leak check
// included. For suites whose cases must not see what an earlier case left in the process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSuiteFlag[] = "--kwpf_suite=";

// The suite named on the command line (the flag is taken out of the arguments), or empty.
std::string TakeSuiteFlag(int& argc, char** argv) {
    std::string suite;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kSuiteFlag, sizeof kSuiteFlag - 1) == 0) {
            suite = argv[i] + sizeof kSuiteFlag - 1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return suite;
}

bool IsDisabled(const char* name) { return std::strncmp(name, "DISABLED_", 9) == 0; }

std::vector<std::string> CasesOf(const std::string& suite) {
    std::vector<std::string> cases;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& s = *unit.GetTestSuite(i);
        if (suite != s.name()) continue;
        for (int j = 0; j < s.total_test_count(); ++j) {
            const testing::TestInfo& info = *s.GetTestInfo(j);
            if (!IsDisabled(s.name()) && !IsDisabled(info.name())) cases.push_back(suite + "." + info.name());
        }
    }
    return cases;
}

int RunEachCase(const std::string& suite) {
    const std::vector<std::string> cases = CasesOf(suite);
    if (cases.empty()) {
        std::fprintf(stderr, "no test suite %s with cases to run in this program\n", suite.c_str());
        return 1;
    }
    std::vector<std::string> failed;
    for (const std::string& name : cases) {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            GTEST_FLAG_SET(filter, name);
            // Returning from here ends the child as a program ends: static objects, leak check.
            std::exit(RUN_ALL_TESTS());
        }
        int status = 0;
        pid_t waited = -1;
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) {
            std::perror("waitpid");
            return 1;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed.push_back(name);
            if (WIFSIGNALED(status)) {
                std::printf("%s ended by signal %d\n", name.c_str(), WTERMSIG(status));
            }
        }
    }
    std::printf("[ suite    ] %s: %zu cases, each in a process of its own, %zu failed\n", suite.c_str(), cases.size(),
                failed.size());
    for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string suite = TakeSuiteFlag(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (suite.empty()) return RUN_ALL_TESTS();
    return RunEachCase(suite);
}
