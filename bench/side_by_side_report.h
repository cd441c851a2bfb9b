// The console's table of a benchmark run, and each case's figures kept for
// the tables a benchmark prints after it: a case beside its floor or its
// peer measured in the same run, with the ratio of the two.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class SideBySideReporter : public benchmark::ConsoleReporter {
public:
    // A case's time per round, in its unit, and its counters: those of the
    // fastest of its repetitions.
    struct Figures {
        double time = 0;
        std::map<std::string, double> counters;
    };
    struct Case {
        std::string name;  // as registered ("Load/cache/items:200"), without the marks the library adds
        Figures figures;
    };

    // Coloured on a terminal only, as the library's own console output.
    SideBySideReporter();
    // With the console options given (OO_Defaults: the library's table with
    // the counters in columns, always coloured).
    explicit SideBySideReporter(OutputOptions options);

    // The library's context, and the allocator the process runs with.
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    // The cases that ran without an error, in the order they first ran.
    const std::vector<Case>& Cases() const { return cases_; }
    // The case registered as `name`; null when it did not run or failed.
    const Figures* Find(std::string_view name) const;
    // Whether any case ended with an error (state.SkipWithError).
    bool AnyFailed() const { return anyFailed_; }

private:
    std::vector<Case> cases_;
    bool anyFailed_ = false;
};
