// The summary of a benchmark program works on each benchmark's median over its repetitions,
// whether the repetitions themselves or only their aggregates are reported.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "benchreport.h"

namespace {

using BenchRun = benchmark::BenchmarkReporter::Run;

BenchRun MakeRun(const std::string& name, double realMs, double cpuMs, int64_t repetitions = 1) {
    BenchRun run;
    run.run_name.function_name = name;
    run.run_type = BenchRun::RT_Iteration;
    run.iterations = 10;
    run.time_unit = benchmark::kMillisecond;
    // Accumulated over the iterations, in seconds.
    run.real_accumulated_time = realMs * 10 / 1e3;
    run.cpu_accumulated_time = cpuMs * 10 / 1e3;
    run.repetitions = repetitions;
    return run;
}

BenchRun MakeAggregate(const std::string& name, const char* aggregate, double realMs, double cpuMs, int64_t repetitions) {
    BenchRun run = MakeRun(name, realMs, cpuMs, repetitions);
    run.run_type = BenchRun::RT_Aggregate;
    run.aggregate_name = aggregate;
    // Aggregates carry one value each, not a sum over iterations.
    run.iterations = 1;
    run.real_accumulated_time = realMs / 1e3;
    run.cpu_accumulated_time = cpuMs / 1e3;
    return run;
}

class RatioReporterTest : public ::testing::Test {
protected:
    RatioReporterTest() {
        reporter.SetOutputStream(&out);
        reporter.SetErrorStream(&out);
    }
    std::ostringstream out;
    KwBench::RatioReporter reporter;
};

TEST_F(RatioReporterTest, TakesTheMedianOfTheRepetitionsNotTheLast) {
    // Five repetitions, the machine slowing the last one down.
    const double real[] = {3.0, 1.0, 2.0, 2.5, 9.0};
    const double cpu[] = {2.0, 1.0, 1.5, 1.8, 8.0};
    std::vector<BenchRun> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(MakeRun("BM_Parse/1", real[i], cpu[i], 5));
    reporter.ReportRuns(runs);
    EXPECT_NEAR(reporter.Seconds("BM_Parse/1"), 2.5e-3, 1e-12);
    EXPECT_NEAR(reporter.CpuSeconds("BM_Parse/1"), 1.8e-3, 1e-12);
    EXPECT_EQ(reporter.Repetitions("BM_Parse/1"), 5);
    const auto spread = reporter.CpuSpread("BM_Parse/1");
    EXPECT_NEAR(spread.first, 1.0e-3, 1e-12);
    EXPECT_NEAR(spread.second, 8.0e-3, 1e-12);
}

TEST_F(RatioReporterTest, AnEvenNumberOfRepetitionsTakesTheMiddlePair) {
    std::vector<BenchRun> runs;
    for (double ms : {4.0, 1.0, 3.0, 2.0}) runs.push_back(MakeRun("BM_X", ms, ms, 4));
    reporter.ReportRuns(runs);
    EXPECT_NEAR(reporter.Seconds("BM_X"), 2.5e-3, 1e-12);
}

// --benchmark_report_aggregates_only=true: the reporter sees the mean, median, standard deviation
// and coefficient of variation, never a repetition.
TEST_F(RatioReporterTest, WithAggregatesOnlyTakesTheReportedMedian) {
    reporter.ReportRuns({MakeAggregate("BM_Parse/8", "mean", 4.0, 3.0, 5), MakeAggregate("BM_Parse/8", "median", 2.0, 1.5, 5),
                         MakeAggregate("BM_Parse/8", "stddev", 0.5, 0.25, 5), MakeAggregate("BM_Parse/8", "cv", 0.1, 0.1, 5)});
    EXPECT_NEAR(reporter.Seconds("BM_Parse/8"), 2.0e-3, 1e-12);
    EXPECT_NEAR(reporter.CpuSeconds("BM_Parse/8"), 1.5e-3, 1e-12);
    EXPECT_EQ(reporter.Repetitions("BM_Parse/8"), 5);
    EXPECT_EQ(reporter.MostRepetitions(), 5);
    EXPECT_LT(reporter.CpuSpread("BM_Parse/8").first, 0);
}

// Repetitions asked for in the code add "repeats:N" to the benchmark's name; the summary still
// finds it by its plain name.
TEST_F(RatioReporterTest, FindsABenchmarkWhoseRepetitionsTheCodeSets) {
    std::vector<BenchRun> runs;
    for (double ms : {5.0, 6.0, 7.0}) {
        runs.push_back(MakeRun("BM_Y", ms, ms, 3));
        runs.back().run_name.args = "4";
        runs.back().run_name.repetitions = "repeats:3";
    }
    reporter.ReportRuns(runs);
    EXPECT_NEAR(reporter.Seconds("BM_Y/4"), 6.0e-3, 1e-12);
}

TEST_F(RatioReporterTest, AFailedRunHasNoTimeAndIsCounted) {
    BenchRun failed = MakeRun("BM_Z", 1.0, 1.0);
    failed.error_occurred = true;
    failed.error_message = "the loader did not load as expected";
    reporter.ReportRuns({failed});
    EXPECT_LT(reporter.Seconds("BM_Z"), 0);
    EXPECT_LT(reporter.CpuSeconds("BM_Z"), 0);
    EXPECT_EQ(reporter.Errors(), 1);
    EXPECT_LT(reporter.Seconds("BM_NeverRan"), 0);
}

TEST_F(RatioReporterTest, ChildCpuCounterStandsForTheCpuTime) {
    BenchRun run = MakeRun("BM_KwhostSet", 30.0, 0.1);
    run.counters["child_cpu_s"] = benchmark::Counter(0.012);
    reporter.ReportRuns({run});
    EXPECT_NEAR(reporter.CpuSeconds("BM_KwhostSet"), 0.012, 1e-12);
}

}  // namespace
