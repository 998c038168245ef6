/*
 * Maps whole pages of private memory and asks the system to keep them out of swap, core dumps and
 * forked children. Only a failed mapping gives an empty result; a refused lock or dump exclusion
 * is just recorded in the returned LockedPages. That record must come back unchanged for
 * unmapping, which relies on its size and lock flag. The state of an address can also be asked of
 * the kernel itself, apart from the record.
 */
#include "locked_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace tamberly {

namespace {

std::size_t pageSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

LockedPages mapLockedPages(std::size_t size) noexcept
{
    const std::size_t page = pageSize();
    // Rounds up to whole pages: with pages of 4096 bytes, 5000 becomes 8192. A size of 0 stays 0,
    // which mmap refuses.
    const std::size_t whole = (size + page - 1) / page * page;
    void* data = mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return {};
    LockedPages pages;
    pages.data = static_cast<std::byte*>(data);
    pages.size = whole;
    // A child made by fork gets none of it either.
    madvise(data, whole, MADV_DONTFORK);
    pages.excludedFromDumps = madvise(data, whole, MADV_DONTDUMP) == 0;
    pages.locked = mlock(data, whole) == 0;
    return pages;
}

void unmapLockedPages(const LockedPages& pages) noexcept
{
    if (pages.locked)
        munlock(pages.data, pages.size);
    munmap(pages.data, pages.size);
}

PageState pageState(const void* address)
{
    // The kernel tells a mapping's flags only in smaps: "lo" locked, "dd" left out of dumps.
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    PageState state;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps)
        return state;
    char line[512];
    bool inside = false;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long start = 0;
        unsigned long end = 0;
        char dash = 0;
        // A mapping's first line starts with its range in hex, the end not included; the lines
        // after it belong to that mapping until the next range.
        if (std::sscanf(line, "%lx%c%lx ", &start, &dash, &end) == 3 && dash == '-') {
            inside = wanted >= start && wanted < end;
            continue;
        }
        if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
            // The space put in front lets each flag be sought with its leading space, even the
            // first on the line.
            const std::string flags = std::string(" ") + (line + 8);
            state.locked = flags.find(" lo") != std::string::npos;
            state.excludedFromDumps = flags.find(" dd") != std::string::npos;
            break;
        }
    }
    std::fclose(smaps);
    return state;
}

} // namespace tamberly
