// Reading a desktop file list (a CF_HDROP block, as a file manager's copy of
// a big folder reaches the explorer) path by path with DragQueryFileW, as
// the explorer reads one: the count, then each path's length and the path.
// Beside it, measured in the same run, the floor: one pass over the same
// block that copies each path out, the least any reader of the list does.
// Each round reads a list just received: the block is locked and unlocked
// first, as its writer leaves it, so nothing worked out of it before is
// taken again. --items=N,M,... sets the lists' sizes (default 1,000,
// 10,000 and 100,000 paths of about 30 characters).
#include "item_count_argument.h"
#include "side_by_side_report.h"

#include "ui/clipboard.h"
#include "ui_testing/file_list_block.h"
#include "winapi/memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Paths(int count) {
    std::vector<std::u16string> paths;
    for (int index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        paths.push_back(u"/srv/vault/Parts/part-" + std::u16string(number.begin(), number.end()) + u".zvkprt");
    }
    return paths;
}

// A list received anew: whoever locks a block may have written it.
void Touch(HGLOBAL block) {
    GlobalLock(block);
    GlobalUnlock(block);
}

void ReadThroughDragQueryFile(benchmark::State& state, int count) {
    const std::vector<std::u16string> expected = Paths(count);
    HGLOBAL block = ui_testing::FileListBlock(expected);
    auto drop = static_cast<HDROP>(block);
    std::vector<std::u16string> paths;
    for (auto _ : state) {
        Touch(block);
        paths.clear();
        const UINT files = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        paths.reserve(files);
        for (UINT index = 0; index < files; ++index) {
            std::u16string path(DragQueryFileW(drop, index, nullptr, 0) + 1, u'\0');
            path.resize(DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size())));
            paths.push_back(std::move(path));
        }
    }
    GlobalFree(block);
    if (paths != expected) state.SkipWithError("the list read other paths");
    state.counters["paths"] = count;
}

void ReadInOnePass(benchmark::State& state, int count) {
    const std::vector<std::u16string> expected = Paths(count);
    HGLOBAL block = ui_testing::FileListBlock(expected);
    std::vector<std::u16string> paths;
    for (auto _ : state) {
        Touch(block);
        paths.clear();
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
        DROPFILES head;
        std::memcpy(&head, bytes, sizeof head);
        const auto* units = reinterpret_cast<const char16_t*>(bytes + head.pFiles);
        while (*units) {
            std::u16string path(units);
            units += path.size() + 1;
            paths.push_back(std::move(path));
        }
        GlobalUnlock(block);
    }
    GlobalFree(block);
    if (paths != expected) state.SkipWithError("the floor read other paths");
    state.counters["paths"] = count;
}

void PrintSideBySide(const SideBySideReporter& reporter, const std::vector<int>& counts) {
    std::printf("\n%-30s %12s %12s %8s %14s\n", "reading a file list (ms)", "ours", "floor", "ratio", "ours per path");
    for (int count : counts) {
        const std::string size = "paths:" + std::to_string(count);
        const SideBySideReporter::Figures* ours = reporter.Find("ReadFileList/ours/" + size);
        const SideBySideReporter::Figures* floor = reporter.Find("ReadFileList/floor/" + size);
        if (!ours || !floor) continue;
        std::printf("%-30s %12.2f %12.2f %7.1fx %11.0f ns\n", size.c_str(), ours->time, floor->time,
                    ours->time / floor->time, ours->time * 1e6 / count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<int> counts{1000, 10000, 100000};
    if (argc > 1 && !TakeItemCountsArgument(argc, argv, counts)) return 2;
    for (int count : counts) {
        const std::string size = "paths:" + std::to_string(count);
        benchmark::RegisterBenchmark(("ReadFileList/ours/" + size).c_str(), ReadThroughDragQueryFile, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ReadFileList/floor/" + size).c_str(), ReadInOnePass, count)
            ->Unit(benchmark::kMillisecond);
    }
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSideBySide(reporter, counts);
    benchmark::Shutdown();
    return reporter.AnyFailed() ? 1 : 0;
}
