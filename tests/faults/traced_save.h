// One run of the save driver under ptrace: its file-system calls, a fault at one of them, and what
// reached the disk for good.

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace faults {

// What is done to one of the save's file-system calls: the process killed as it enters it, or the
// call failed once with an error number without reaching the kernel.
struct Fault
{
    std::size_t call; // 1 for the save's first file-system call
    int error;        // 0: the process is killed instead; ShortWrite: a write takes half its bytes
};

// A write or pwrite64 asked for half its bytes, as a disk that fills up or a signal cuts it short.
constexpr int ShortWrite = -1;
bool mayBeShort(long number);

struct Call
{
    long number;
    std::array<std::uint64_t, 6> args;
};

// A file as the kernel names it: its device and inode.
struct FileId
{
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileId&) const = default;
};

// The calls that made data or names durable, in the order of the run's system calls.
struct Durability
{
    std::map<FileId, long> lastChange; // the last successful write, truncation or reservation
    std::map<FileId, long> lastSync;   // the last successful fsync or fdatasync
    long lastNaming = -1;              // the last successful rename, link or creating open of the target
    long lastSyncAll = -1;             // sync or syncfs
    // The target's name was given to a file whose last change was not synced yet: a power cut then
    // could leave the name on an empty or short file.
    bool namedUnsynced = false;

    // Whether the file's last change in the run, if it had one, was synced.
    bool synced(const FileId& file) const;
    // Whether the file's last change and, when given, the folder's last new name have been synced.
    bool holds(const FileId& file, const std::optional<FileId>& folder) const;
};

struct TracedSave
{
    std::vector<Call> calls; // the save's file-system calls, as far as the run got
    bool killed = false;     // by the fault
    bool endless = false;    // killed after far more calls than the save makes
    int status = 0;          // as waitpid gives it
    std::string told;        // the driver's one line, empty when it told nothing
    Durability durability;
};

struct Launch
{
    std::string driver;
    std::vector<std::string> args;
    std::vector<std::string> env; // NAME=value, the whole environment
    std::string target;           // the target's path, as the driver is given it
    std::size_t callLimit;        // past this many file-system calls the run is taken as endless
};

// Runs the driver under ptrace; without a fault it only maps the calls.
TracedSave traceSave(const Launch& launch, const std::optional<Fault>& fault);

// Whether the system call number is one that works on files, folders or their descriptors.
bool isFileCall(long number);
std::string callName(long number);

} // namespace faults
