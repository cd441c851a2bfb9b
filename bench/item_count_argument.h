// The one argument of a benchmark that sizes its vault: --items=N (or, for a
// benchmark that measures several vaults, --items=N,M,...), taken out of the
// arguments Google Benchmark did not know.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Sets `counts` from --items=N,M,... (left as it is without the argument);
// false (the reason printed) for any other argument, a count that is not
// positive or a count given twice.
inline bool TakeItemCountsArgument(int argc, char** argv, std::vector<int>& counts) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--items=", 8) != 0) {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return false;
        }
        counts.clear();
        for (const char* at = argv[i] + 8;; ++at) {
            char* end = nullptr;
            const long count = std::strtol(at, &end, 10);
            if (end == at || count <= 0 || count > 100'000'000 || (*end != ',' && *end != '\0')) {
                std::fprintf(stderr, "not a list of item counts: %s\n", argv[i]);
                return false;
            }
            for (int known : counts) {
                if (known == count) {
                    std::fprintf(stderr, "an item count given twice: %s\n", argv[i]);
                    return false;
                }
            }
            counts.push_back(static_cast<int>(count));
            at = end;
            if (*at == '\0') break;
        }
    }
    return !counts.empty();
}

// Sets `items` from --items=N (left as it is without the argument); false
// (the reason printed) for any other argument, a count that is not
// positive, or more than one count.
inline bool TakeItemCountArgument(int argc, char** argv, int& items) {
    std::vector<int> counts{items};
    if (!TakeItemCountsArgument(argc, argv, counts)) return false;
    if (counts.size() != 1) {
        std::fprintf(stderr, "this benchmark takes one item count\n");
        return false;
    }
    items = counts.front();
    return true;
}
