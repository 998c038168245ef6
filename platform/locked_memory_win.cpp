// The locked arena's pages on Windows: VirtualLock.

#include "locked_memory.h"

#include <windows.h>

#include <psapi.h>

#include <atomic>

namespace tamberly {

namespace {

// Windows 10 1703 and later leave a block registered here out of error reports' dumps; older
// systems lack the calls, so they are looked up.
using ExcludeBlock = HRESULT(WINAPI*)(const void*, DWORD);
using IncludeBlock = HRESULT(WINAPI*)(const void*);

FARPROC kernelFunction(const char* name)
{
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}

// The one range left out of dumps, for pageState.
std::atomic<const std::byte*> excludedStart = nullptr;
std::atomic<std::size_t> excludedSize = 0;

bool lockPages(void* data, std::size_t size)
{
    if (VirtualLock(data, size))
        return true;
    if (GetLastError() != ERROR_WORKING_SET_QUOTA)
        return false;
    // The system locks only within the process's working-set minimum: it is raised by the pages
    // and tried once more.
    SIZE_T minimum = 0;
    SIZE_T maximum = 0;
    if (!GetProcessWorkingSetSize(GetCurrentProcess(), &minimum, &maximum))
        return false;
    if (!SetProcessWorkingSetSize(GetCurrentProcess(), minimum + size, maximum + size))
        return false;
    return VirtualLock(data, size) != FALSE;
}

bool excludeFromDumps(const void* data, std::size_t size)
{
    const auto exclude = reinterpret_cast<ExcludeBlock>(
        reinterpret_cast<void*>(kernelFunction("WerRegisterExcludedMemoryBlock")));
    if (!exclude || FAILED(exclude(data, static_cast<DWORD>(size))))
        return false;
    excludedStart = static_cast<const std::byte*>(data);
    excludedSize = size;
    return true;
}

} // namespace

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
    pages.locked = lockPages(data, whole);
    pages.excludedFromDumps = excludeFromDumps(data, whole);
    return pages;
}

void unmapLockedPages(const LockedPages& pages) noexcept
{
    if (pages.excludedFromDumps) {
        if (const auto include = reinterpret_cast<IncludeBlock>(
                reinterpret_cast<void*>(kernelFunction("WerUnregisterExcludedMemoryBlock"))))
            include(pages.data);
        excludedStart = nullptr;
        excludedSize = 0;
    }
    if (pages.locked)
        VirtualUnlock(pages.data, pages.size);
    VirtualFree(pages.data, 0, MEM_RELEASE);
}

PageState pageState(const void* address)
{
    PSAPI_WORKING_SET_EX_INFORMATION information{};
    information.VirtualAddress = const_cast<void*>(address);
    PageState state;
    // Wine answers without the Locked bit.
    if (QueryWorkingSetEx(GetCurrentProcess(), &information, sizeof information))
        state.locked = information.VirtualAttributes.Valid && information.VirtualAttributes.Locked;
    const auto* byte = static_cast<const std::byte*>(address);
    const std::byte* start = excludedStart;
    state.excludedFromDumps = start && byte >= start && byte < start + excludedSize;
    return state;
}

} // namespace tamberly
