// The console report of a benchmark program followed by the ratios that the project's goals are
// stated in: the reporter keeps each benchmark's real time per iteration, and the program's
// summary prints one line per ratio with its goal, after all benchmarks ran.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace KwBench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / unit;
                // The work of a benchmark that runs in child processes is their CPU time, which
                // the benchmark reports as the counter "child_cpu_s" (seconds per iteration).
                auto child = run.counters.find("child_cpu_s");
                cpuSeconds_[run.benchmark_name()] =
                    child != run.counters.end() ? double(child->second) : run.GetAdjustedCPUTime() / unit;
            }
        }
    }

    // Real seconds per iteration of the benchmark of that full name ("BM_Parse/100"); negative
    // when it did not run (filtered out or failed).
    double Seconds(const std::string& name) const {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? -1.0 : it->second;
    }
    // CPU seconds per iteration of the same benchmark: on a loaded machine the wall time also
    // counts the waits for a processor, the CPU time only the work.
    double CpuSeconds(const std::string& name) const {
        auto it = cpuSeconds_.find(name);
        return it == cpuSeconds_.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, double> cpuSeconds_;
};

// One line of the summary: what is compared, the value, the goal and whether it holds. Nothing
// is printed when a value is missing (its benchmarks did not run): a negative value, unless the
// measure can be negative (a difference that the noise of the machine may turn below zero).
inline void PrintRatio(const std::string& measure, double value, const char* unit, const std::string& goal,
                       bool met, bool signedValue = false) {
    if (value < 0 && !signedValue) {
        return;
    }
    std::printf("%-64s %10.2f%-3s goal %-14s %s\n", measure.c_str(), value, unit, goal.c_str(),
                met ? "met" : "NOT MET");
}

// The same measure in CPU time, printed under the wall-time line; the goals are judged on wall
// time, this line says how much of a miss the machine's load explains.
inline void PrintCpuRatio(double value, const char* unit, bool met, bool signedValue = false) {
    if (value < 0 && !signedValue) {
        return;
    }
    std::printf("%-64s %10.2f%-3s                     %s\n", "  in CPU time", value, unit, met ? "met" : "NOT MET");
}

// Runs the benchmarks the command line selects, then the summary over their times.
inline int RunWithSummary(int argc, char** argv, const std::function<void(const RatioReporter&)>& summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSummary\n");
    summary(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}

}  // namespace KwBench
