// Runs one save through the system's file writer and prints what it told, for the fault tracer.

#include "system_file_writer.h"

#include <cstdio>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tamberly;

namespace {

// Brackets the save for the tracer: nothing the program does at start or end counts as the save's.
void mark()
{
    ::syscall(SYS_getppid);
}

std::vector<unsigned char> fromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

} // namespace

// save_driver TARGET HEX-BYTES [UID GID]: with ids, the save runs as that user. Prints one line:
// the result, the failure kind and code, the files the failure names, and where it left things.
int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: save_driver TARGET HEX-BYTES [UID GID]\n");
        return 2;
    }
    const NativePath target = argv[1];
    const std::vector<unsigned char> bytes = fromHex(argv[2]);
    if (argc == 5) {
        const auto uid = static_cast<uid_t>(std::stoul(argv[3]));
        const auto gid = static_cast<gid_t>(std::stoul(argv[4]));
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            std::perror("take the user's ids");
            return 2;
        }
    }
    SystemFileWriter writer;
    std::string told;
    mark();
    try {
        writer.replaceFile(target, bytes);
        told = "saved";
    } catch (const OldFileLeft& left) {
        told = "old-left\t\t\t" + left.path();
    } catch (const EmptiedFileLeft& left) {
        told = "emptied-left\t\t\t\t\t" + left.path();
    } catch (const FileWriteError& error) {
        told = "failed\t" + std::to_string(static_cast<int>(error.kind())) + '\t' +
               std::to_string(error.code()) + '\t' + error.oldFileMovedTo() + '\t' + error.newFileLeftAt() +
               '\t' + error.emptiedFileLeftAt() + '\t' + std::to_string(static_cast<int>(error.standing()));
    }
    mark();
    std::printf("%s\n", told.c_str());
    return 0;
}
