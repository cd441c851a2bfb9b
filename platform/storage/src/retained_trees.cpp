#include "retained_trees.h"

#include "commit_counter.h"

#include <sys/stat.h>

#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <utility>

namespace storage {

namespace {

// Enough for the files a process works on in turn (the item cache's, one per
// vault); each tree costs memory of the order of its directory.
constexpr size_t kMaxRetained = 4;

struct Retained {
    FileState state;
    std::string path;
    std::shared_ptr<format::File> file;
    std::unique_ptr<format::Tree> tree;
};

struct RetainedList {
    std::mutex lock;
    std::list<Retained> trees;  // The last closed first.
};

RetainedList& Kept() {
    static RetainedList* kept = new RetainedList;  // Never destroyed: usable until the process ends.
    return *kept;
}

}  // namespace

bool StateOfFile(int descriptor, FileState* state) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return false;
    std::optional<uint64_t> commits = CommitCount(status.st_dev, status.st_ino);
    if (!commits) return false;
    state->device = status.st_dev;
    state->inode = status.st_ino;
    state->size = status.st_size;
    state->modifiedNanoseconds = status.st_mtim.tv_sec * int64_t{1000000000} + status.st_mtim.tv_nsec;
    state->changedNanoseconds = status.st_ctim.tv_sec * int64_t{1000000000} + status.st_ctim.tv_nsec;
    state->commits = *commits;
    return true;
}

namespace {

bool SameFile(const FileState& a, const FileState& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace

void RetainTree(const FileState& state, const std::string& path, std::shared_ptr<format::File> file,
                std::unique_ptr<format::Tree> tree) {
    RetainedList& kept = Kept();
    std::list<Retained> dropped;  // Freed outside the lock.
    std::lock_guard<std::mutex> hold(kept.lock);
    for (auto it = kept.trees.begin(); it != kept.trees.end(); ++it) {
        if (SameFile(it->state, state)) {
            dropped.splice(dropped.end(), kept.trees, it);
            break;
        }
    }
    kept.trees.push_front(Retained{state, path, std::move(file), std::move(tree)});
    if (kept.trees.size() > kMaxRetained) dropped.splice(dropped.end(), kept.trees, std::prev(kept.trees.end()));
}

bool TakeRetainedTree(const FileState& state, const std::string& path, std::shared_ptr<format::File>* file,
                      std::unique_ptr<format::Tree>* tree) {
    RetainedList& kept = Kept();
    std::list<Retained> dropped;  // Freed outside the lock.
    bool taken = false;
    std::lock_guard<std::mutex> hold(kept.lock);
    for (auto it = kept.trees.begin(); it != kept.trees.end();) {
        const auto next = std::next(it);
        if (SameFile(it->state, state)) {
            if (it->state == state) {
                *file = std::move(it->file);
                *tree = std::move(it->tree);
                taken = true;
            }
            dropped.splice(dropped.end(), kept.trees, it);
        } else if (it->path == path) {
            dropped.splice(dropped.end(), kept.trees, it);
        }
        it = next;
    }
    return taken;
}

void ForgetRetainedTrees(const std::string& path) {
    RetainedList& kept = Kept();
    std::list<Retained> dropped;  // Freed outside the lock.
    std::lock_guard<std::mutex> hold(kept.lock);
    for (auto it = kept.trees.begin(); it != kept.trees.end();) {
        const auto next = std::next(it);
        if (it->path == path) dropped.splice(dropped.end(), kept.trees, it);
        it = next;
    }
}

}  // namespace storage
