#!/usr/bin/python3
"""Checks that every #include follows the project's layering.

    check-includes.py [ROOT]      checks the tree at ROOT (default: the project)
    check-includes.py --self-test checks that each kind of fault is caught

The layers, lowest first (docs/architecture.md, "Layering"):
    platform     our layers in place of the operating system, in their own order
    foundation   common/ and the type libraries
    vaultclient  the vault client's components
    servers      the system's servers (they use the vault client, never the reverse)
    explorer     the explorer program
    bench, tools the benchmarks and tools, above everything they measure or drive
A file may include a header of its own folder, of a folder below it in the
table FOLDER_RANK, or of a folder of the same rank, as long as the folders of
one rank never include each other in a cycle; a folder's tests/ may also use
the test-support folders (TEST_SUPPORT), which sit above what they test.

Every C/C++ file of the tree belongs to a folder of the table (the longest
entry its path starts with); a file outside every folder is refused, so that a
new folder cannot slip past the check. An include is attributed to the project
file it names: beside the including file, in some folder's include/ directory,
else any project file whose path ends in the included name (the private
headers and test fixtures other folders reach through their include paths);
a name that headers of two folders answer to is refused. Includes that name no
project file (system and library headers) are not checked. Exits 1, naming file, line and the forbidden edge, on any fault.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

# Folder -> rank. A folder may include folders of the same or a lower rank.
# The platform layers have an order among themselves: the operating-system
# layer first, the component runtime on it, compound files and the UI on that.
FOLDER_RANK = {
    "platform/winapi": 0,
    "platform/testsupport": 1,
    "platform/com": 2,
    "platform/com/testing": 3,
    "platform/storage": 3,
    "platform/ui": 3,
    "platform/ui/testing": 4,
    "common": 10,
    "typelibs/bellquist": 10,
    "typelibs/coravent": 11,  # Coravent's records use Bellquist's
    "typelibs/dunmorrow": 10,
    "typelibs/registration": 12,
    "typelibs/testing": 12,
    "vaultclient/vaultdb": 20,
    "vaultclient/tesspur": 20,
    "vaultclient/vennacle": 21,
    "vaultclient/castavy": 21,  # the reference dialog: below the tree component and the unlock command
    "vaultclient/brevanne/api": 21,  # the vault object and the client library answer its data provider
    "vaultclient/skellan/api": 21,  # the preview library's interfaces the explorer answers
    "vaultclient/skellan": 22,  # the preview library: the card preview a frame hosts
    "vaultclient/vaultserver": 22,
    "vaultclient/messagetexts": 22,
    "vaultclient/pruvane": 22,
    "vaultclient/gallowick": 22,
    "vaultclient/tavrosk": 22,
    "vaultclient/admin": 22,
    "vaultclient/oxnvault": 22,
    "vaultclient/yandrel": 22,
    "vaultclient/ombriel": 22,  # the history and properties dialogs, through a login's connection
    "vaultclient/pelliwick": 22,
    "vaultclient/orlumb": 22,
    "vaultclient/viewserver": 22,
    "vaultclient/itemops": 23,  # works through the client library and the vault's interface
    "vaultclient/brevanne": 23,  # works through the vault's view copy; its tests share the item operations' fixture
    "vaultclient/hastrel": 24,  # its tree items answer the reference dialog's row interfaces
    "itemstore": 30,
    "itemstore/progress": 31,
    "login/table": 30,
    "login": 31,
    "itemgen": 32,
    "itemmanager": 33,
    # The explorer, bottom up: helpers, data, document, commands, interaction
    # (context menus, drag and drop, clipboard), views, panes, the shell
    # (application and frames) and the program's main().
    "explorer/support": 40,
    "explorer/data": 41,
    "explorer/document": 42,
    "explorer/commands": 43,
    "explorer/interaction": 44,
    "explorer/views": 45,
    "explorer/panes": 46,
    "explorer/shell": 47,
    "explorer/program": 48,
    "explorer/testing": 49,
    "bench": 50,  # measures every layer below it
    "tools": 50,  # drives every layer below it
    "cmake": 50,  # the programs' allocator settings, linked into each program
}

# Test support sits above the layer it tests: every folder's tests/ may use it.
TEST_SUPPORT = {
    "platform/testsupport",
    "platform/com/testing",
    "platform/ui/testing",
    "typelibs/testing",
    "explorer/testing",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inc", ".def", ".c", ".cc", ".cpp", ".cxx")
SKIPPED_DIRS = {".git", ".cache"}


def folder_of(path):
    """The folder of FOLDER_RANK that holds `path` (relative, '/'), longest match."""
    best = None
    for folder in FOLDER_RANK:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def project_sources(root):
    """The C/C++ files of the tree (relative, '/'), build folders (build*, or any with a CMake cache) left out."""
    sources = []
    for dirpath, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")
                         and not os.path.exists(os.path.join(dirpath, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                sources.append(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/"))
    return sources


class HeaderIndex:
    """Finds the project file an include names, as the include paths would."""

    def __init__(self, sources):
        self.sources = set(sources)
        # Header as included from an include/ directory -> the files so named
        # (one each, unless two folders publish the same name).
        self.public = {}
        # Every tail of a path ("tests/fixture.h", "fixture.h") -> the files.
        self.by_tail = {}
        for path in sources:
            parts = path.split("/")
            if "include" in parts[:-1]:
                published = "/".join(parts[parts.index("include") + 1:])
                self.public.setdefault(published, []).append(path)
            for start in range(1, len(parts)):
                self.by_tail.setdefault("/".join(parts[start:]), []).append(path)

    def resolve(self, including, included):
        """The project files `included` (as written in `including`) may name; empty for none."""
        beside = os.path.normpath(os.path.join(os.path.dirname(including), included)).replace(os.sep, "/")
        if beside in self.sources:
            return [beside]
        if included in self.public:
            return self.public[included]
        return self.by_tail.get(included, [])


def same_rank_cycles(edges):
    """One cycle per group of same-rank folders that include each other in a circle.

    `edges` maps (folder, folder) to an example; a cycle is a list of folders,
    its first repeated at the end."""
    graph = {}
    for source, target in edges:
        if FOLDER_RANK[source] == FOLDER_RANK[target]:
            graph.setdefault(source, set()).add(target)

    def reachable(start):
        seen, stack = {start}, [start]
        while stack:
            for nxt in graph.get(stack.pop(), ()):
                if nxt not in seen:
                    seen.add(nxt)
                    stack.append(nxt)
        return seen

    cycles, grouped = [], set()
    for start in sorted(graph):
        if start in grouped:
            continue
        # The folders on a cycle through `start` reach it and are reached from it.
        group = {folder for folder in reachable(start) if start in reachable(folder)}
        if len(group) < 2:
            continue
        grouped |= group
        # The shortest way round, found breadth first from `start`.
        parent, queue = {start: None}, collections.deque([start])
        while queue:
            folder = queue.popleft()
            if start in graph[folder]:
                cycle = [folder]
                while parent[cycle[-1]] is not None:
                    cycle.append(parent[cycle[-1]])
                cycles.append(cycle[::-1] + [start])
                break
            for nxt in sorted(graph[folder] & group):
                if nxt not in parent:
                    parent[nxt] = folder
                    queue.append(nxt)
    return cycles


def check(root):
    sources = project_sources(root)
    headers = HeaderIndex(sources)
    problems = []
    edges = {}  # (folder, folder) -> the first include that makes the edge, "file:line"
    for relative in sources:
        source_folder = folder_of(relative)
        if source_folder is None:
            problems.append(f"{relative}: lies in no folder of the layering table (FOLDER_RANK in "
                            f"tools/check-includes.py): give its folder a rank")
            continue
        is_test = "/tests/" in "/" + relative
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                # A header outside every ranked folder is refused as a source of its own.
                folders = {folder_of(path) for path in headers.resolve(relative, included)} - {None}
                if not folders or source_folder in folders:
                    continue  # not a project header, or one of its own folder's
                if len(folders) > 1:
                    problems.append(f"{relative}:{number}: \"{included}\" names headers of several folders "
                                    f"({', '.join(sorted(folders))}): name one folder's header")
                    continue
                target = folders.pop()
                if target in TEST_SUPPORT and is_test:
                    continue
                if FOLDER_RANK[target] > FOLDER_RANK[source_folder]:
                    problems.append(f"{relative}:{number}: {source_folder} may not include "
                                    f"{target} (\"{included}\"): {target} is a layer above")
                edges.setdefault((source_folder, target), f"{relative}:{number}")
    for cycle in same_rank_cycles(edges):
        steps = "; ".join(f"{source} -> {target} at {edges[(source, target)]}"
                          for source, target in zip(cycle, cycle[1:]))
        problems.append(f"folders of rank {FOLDER_RANK[cycle[0]]} include each other in a cycle "
                        f"({' -> '.join(cycle)}): {steps}; move what they share to a lower rank")
    return problems


def self_test():
    """A tree that keeps the layering passes; each kind of fault added to it fails, and only it."""
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)

        def expect(fault, expected):
            problems = check(root)
            if len(problems) != 1 or expected not in problems[0]:
                print(f"self-test: {fault} was not reported as such: {problems}", file=sys.stderr)
                return False
            # The program itself exits 1 on it.
            result = subprocess.run([sys.executable, os.path.abspath(__file__), root], capture_output=True)
            if result.returncode != 1:
                print(f"self-test: the check did not fail on {fault}", file=sys.stderr)
                return False
            return True

        write("platform/winapi/include/winapi/types.h", "\n")
        write("platform/testsupport/include/testsupport/fresh_machine.h", '#include "winapi/types.h"\n')
        write("platform/winapi/tests/types_test.cpp", '#include "testsupport/fresh_machine.h"\n')
        write("common/include/common/registry.h", '#include "winapi/types.h"\n#include <vector>\n')
        write("itemstore/include/itemstore/item_object.h", '#include "common/registry.h"\n')
        write("itemstore/src/item_cache.h", "\n")
        write("itemstore/src/item_cache.cpp", '#include "item_cache.h"\n#include "itemstore/item_object.h"\n')
        write("itemstore/tests/item_cache_test.cpp", '#include "item_cache.h"\n')
        write("vaultclient/vennacle/tests/seeded_vault.h", '#include "common/registry.h"\n')
        write("vaultclient/tavrosk/include/tavrosk/client.h", '#include "winapi/types.h"\n')
        write("vaultclient/oxnvault/include/oxnvault/vault.h", '#include "tavrosk/client.h"\n')
        write("vaultclient/oxnvault/tests/vault_test.cpp", '#include "seeded_vault.h"\n')
        write("explorer/data/include/explorer/data/vault_list.h", '#include "oxnvault/vault.h"\n')
        write("bench/vault_list_benchmark.cpp", '#include "explorer/data/vault_list.h"\n')
        if check(root):
            print(f"self-test: a tree that keeps the layering was refused: {check(root)}", file=sys.stderr)
            return 1

        faults = [
            ("a forbidden include", {"vaultclient/vennacle/src/sp_mgr.cpp": '#include "itemstore/item_object.h"\n'},
             "vaultclient/vennacle may not include itemstore"),
            ("test support used outside tests",
             {"platform/winapi/src/types.cpp": '#include "testsupport/fresh_machine.h"\n'},
             "platform/winapi may not include platform/testsupport"),
            ("an include of a layer above through a private include path",
             {"common/tests/registry_test.cpp": '#include "seeded_vault.h"\n'},
             "common may not include vaultclient/vennacle"),
            ("an include of a folder above that has no rank of its own",
             {"itemstore/src/vault_list_user.cpp": '#include "explorer/data/vault_list.h"\n'},
             "itemstore may not include explorer"),
            ("a same-rank cycle", {"vaultclient/tavrosk/src/vault_user.cpp": '#include "oxnvault/vault.h"\n'},
             "folders of rank 22 include each other in a cycle (vaultclient/oxnvault -> vaultclient/tavrosk -> "
             "vaultclient/oxnvault): vaultclient/oxnvault -> vaultclient/tavrosk at "
             "vaultclient/oxnvault/include/oxnvault/vault.h:1; vaultclient/tavrosk -> vaultclient/oxnvault at "
             "vaultclient/tavrosk/src/vault_user.cpp:1"),
            ("one header published by two folders", {"vaultclient/tavrosk/include/oxnvault/vault.h": "\n"},
             '"oxnvault/vault.h" names headers of several folders (vaultclient/oxnvault, vaultclient/tavrosk)'),
            ("a header outside every ranked folder",
             {"sandbox/include/sandbox/try.h": "\n", "bench/try_benchmark.cpp": '#include "sandbox/try.h"\n'},
             "sandbox/include/sandbox/try.h: lies in no folder of the layering table"),
        ]
        for fault, files, expected in faults:
            for path, text in files.items():
                write(path, text)
            if not expect(fault, expected):
                return 1
            for path in files:
                os.remove(os.path.join(root, path))
    return 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} fault(s) in the layering of the includes (see docs/architecture.md)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
