#include "locked_memory.h"

#include <windows.h>

#include <psapi.h>

namespace tamberly {

LockedPages mapLockedPages(std::size_t size) noexcept
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    const std::size_t whole = (size + page - 1) / page * page;
    void* data = VirtualAlloc(nullptr, whole, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!data)
        return {};
    LockedPages pages;
    pages.data = static_cast<std::byte*>(data);
    pages.size = whole;
    pages.locked = VirtualLock(data, whole) != 0;
    return pages;
}

void unmapLockedPages(const LockedPages& pages) noexcept
{
    if (pages.locked)
        VirtualUnlock(pages.data, pages.size);
    VirtualFree(pages.data, 0, MEM_RELEASE);
}

PageState pageState(const void* address)
{
    PSAPI_WORKING_SET_EX_INFORMATION information{};
    information.VirtualAddress = const_cast<void*>(address);
    PageState state;
    if (QueryWorkingSetEx(GetCurrentProcess(), &information, sizeof information))
        state.locked = information.VirtualAttributes.Valid && information.VirtualAttributes.Locked;
    return state;
}

} // namespace tamberly
