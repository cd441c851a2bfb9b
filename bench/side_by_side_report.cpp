#include "side_by_side_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// The file of the malloc this process calls (the C library's, or the
// allocator the program links in its place), for the figures' context.
const char* AllocatorFile() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&std::malloc), &info) || !info.dli_fname) return "unknown";
    const char* slash = std::strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

}  // namespace

SideBySideReporter::SideBySideReporter() : SideBySideReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

SideBySideReporter::SideBySideReporter(OutputOptions options) : ConsoleReporter(options) {}

bool SideBySideReporter::ReportContext(const Context& context) {
    const bool ok = ConsoleReporter::ReportContext(context);
    GetOutputStream() << "malloc from " << AllocatorFile() << "\n";
    return ok;
}

void SideBySideReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) anyFailed_ = true;
        // Only the rounds themselves: the mean, median and deviation rows of
        // repetitions are no case of their own.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        Figures figures{run.GetAdjustedRealTime(), {}};
        for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
        const std::string& name = run.run_name.function_name;
        auto known = std::find_if(cases_.begin(), cases_.end(), [&](const Case& c) { return c.name == name; });
        if (known == cases_.end())
            cases_.push_back({name, std::move(figures)});
        else if (figures.time < known->figures.time)
            known->figures = std::move(figures);
    }
}

const SideBySideReporter::Figures* SideBySideReporter::Find(std::string_view name) const {
    for (const Case& c : cases_)
        if (c.name == name) return &c.figures;
    return nullptr;
}
