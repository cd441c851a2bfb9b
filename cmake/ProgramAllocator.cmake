# The explorer's process allocates and frees a few hundred thousand small
# blocks for every tree it fetches (the records' strings, the item objects,
# the cache's records and elements). Under the C library's allocator a fetch
# took about 40% longer than under mimalloc (its allocations, and the pages it
# gives back to the system and takes again; bench/README.md), so the
# programs that browse - and the benchmarks, which stand in for them - link
# it. It replaces malloc for the whole process, the servers it loads included
# (the program's own dependency comes before the C library's in the lookup).
#
# Off for sanitizer and fuzz builds: AddressSanitizer brings its own allocator.
if(ENABLE_SANITIZERS OR BUILD_FUZZERS)
  set(use_mimalloc_default OFF)
else()
  set(use_mimalloc_default ON)
endif()
option(USE_MIMALLOC "Link the browsing programs and the benchmarks with mimalloc" ${use_mimalloc_default})
if(USE_MIMALLOC)
  find_package(mimalloc 2.0 REQUIRED CONFIG)
endif()

# Makes the program `target` allocate with mimalloc when USE_MIMALLOC is on.
function(link_program_allocator target)
  if(USE_MIMALLOC)
    target_link_libraries(${target} PRIVATE mimalloc)
    # Its settings for a program that holds and frees hundreds of MB a fetch
    # (why: the file's comment).
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program_allocator_options.cpp)
    # Kept even by a linker that drops the libraries no symbol is taken from:
    # the program calls malloc, not mimalloc's own names.
    target_link_options(${target} PRIVATE LINKER:--no-as-needed)
  endif()
endfunction()
