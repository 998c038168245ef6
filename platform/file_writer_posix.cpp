#include "file_writer_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tamberly {

void PosixFileWriter::replaceFile(const std::filesystem::path& target, std::span<const unsigned char> bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileWriteError(FailureKind::Other, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw FileWriteError(FailureKind::Other, error);
        }
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        throw FileWriteError(FailureKind::Other, errno);
}

} // namespace tamberly
