// The console report of a benchmark program followed by the ratios that the project's goals are
// stated in: the reporter keeps each benchmark's real and CPU time per iteration, and the
// program's summary prints one line per ratio with its goal, after all benchmarks ran.
//
// With repetitions (--benchmark_repetitions=N) the summary works on each benchmark's median, so
// that one repetition that the machine slowed down decides nothing. The median is taken over the
// repetitions the reporter saw, or, when only the aggregates are reported
// (--benchmark_report_aggregates_only=true), it is the median that Google Benchmark computed.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KwBench {

// The median of the values; negative when there are none.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1.0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++errors_;
                continue;
            }
            const bool iteration = run.run_type == Run::RT_Iteration;
            if (!iteration && run.aggregate_name != "median") {
                continue;
            }
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            // The work of a benchmark that runs in child processes is their CPU time, which
            // the benchmark reports as the counter "child_cpu_s" (seconds per iteration).
            auto child = run.counters.find("child_cpu_s");
            const Sample sample{run.GetAdjustedRealTime() / unit,
                                child != run.counters.end() ? double(child->second) : run.GetAdjustedCPUTime() / unit,
                                run.repetitions};
            // Repetitions asked for in the code add "repeats:N" to the name; the summary names
            // a benchmark without it.
            benchmark::BenchmarkName name = run.run_name;
            name.repetitions.clear();
            if (iteration) {
                repetitions_[name.str()].push_back(sample);
            } else {
                medians_[name.str()] = sample;
            }
        }
    }

    // Median real seconds per iteration of the benchmark of that full name ("BM_Parse/100");
    // negative when it did not run (filtered out or failed).
    double Seconds(const std::string& name) const { return Pick(name, &Sample::real); }
    // Median CPU seconds per iteration of the same benchmark: on a loaded machine the wall time
    // also counts the waits for a processor, the CPU time only the work.
    double CpuSeconds(const std::string& name) const { return Pick(name, &Sample::cpu); }
    // How many repetitions the medians are taken over (0 when the benchmark did not run).
    long Repetitions(const std::string& name) const {
        auto it = repetitions_.find(name);
        if (it != repetitions_.end()) {
            return static_cast<long>(it->second.size());
        }
        auto median = medians_.find(name);
        return median == medians_.end() ? 0 : static_cast<long>(median->second.repetitions);
    }
    // The most repetitions any benchmark ran.
    long MostRepetitions() const {
        long most = 0;
        for (const auto& [name, samples] : repetitions_) most = std::max(most, static_cast<long>(samples.size()));
        for (const auto& [name, sample] : medians_) most = std::max(most, static_cast<long>(sample.repetitions));
        return most;
    }
    // The lowest and highest CPU seconds of the repetitions seen one by one; both negative when
    // the repetitions were not reported (only their aggregates).
    std::pair<double, double> CpuSpread(const std::string& name) const {
        auto it = repetitions_.find(name);
        if (it == repetitions_.end() || it->second.empty()) {
            return {-1.0, -1.0};
        }
        double low = it->second.front().cpu, high = low;
        for (const Sample& s : it->second) {
            low = std::min(low, s.cpu);
            high = std::max(high, s.cpu);
        }
        return {low, high};
    }
    // Runs that failed (SkipWithError): their benchmarks have no times.
    int Errors() const { return errors_; }

private:
    struct Sample {
        double real;
        double cpu;
        int64_t repetitions;
    };
    double Pick(const std::string& name, double Sample::*field) const {
        auto it = repetitions_.find(name);
        if (it != repetitions_.end()) {
            std::vector<double> values;
            for (const Sample& s : it->second) values.push_back(s.*field);
            return Median(values);
        }
        auto median = medians_.find(name);
        return median == medians_.end() ? -1.0 : median->second.*field;
    }

    std::map<std::string, std::vector<Sample>> repetitions_;
    std::map<std::string, Sample> medians_;
    int errors_ = 0;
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

// The heading of a summary whose goals are stated in CPU time, over the columns PrintGoal
// fills.
inline void PrintGoalHeading() {
    std::printf("%-62s %12s %12s  %-12s %s\n", "goals in CPU time (wall time beside it)", "wall", "CPU", "goal",
                "CPU meets it");
}

// One line of such a summary: the measure in wall time and in CPU time, its goal and whether the
// CPU time meets it (on a machine that other programs load, the wall time also counts the waits
// for a processor and the disk). `verdict` replaces "met"/"NOT MET" where the goal cannot be
// judged (a comparison that this machine lacks the input for). Nothing is printed when the CPU
// value is missing (negative).
inline void PrintGoal(const std::string& measure, double wall, double cpu, const char* unit, const std::string& goal,
                      bool met, const char* verdict = nullptr) {
    if (cpu < 0) {
        return;
    }
    std::printf("%-62s %10.2f%-2s %10.2f%-2s  %-12s %s\n", measure.c_str(), wall, unit, cpu, unit, goal.c_str(),
                verdict ? verdict : met ? "met" : "NOT MET");
}

// Runs the benchmarks the command line selects, then the summary over their times. The exit
// status is 2 when a benchmark failed, so that a script notices a run whose work went wrong.
inline int RunWithSummary(int argc, char** argv, const std::function<void(const RatioReporter&)>& summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSummary\n");
    summary(reporter);
    if (reporter.Errors() > 0) {
        std::printf("%d benchmark run(s) failed: see their error above\n", reporter.Errors());
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return reporter.Errors() > 0 ? 2 : 0;
}

}  // namespace KwBench
