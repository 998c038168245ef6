#include "drive_catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace tamberly {

namespace {

bool isRealStorage(const QStorageInfo& volume)
{
    static const QSet<QByteArray> pseudo{
        "autofs",   "binfmt_misc", "bpf",        "cgroup",    "cgroup2", "configfs", "debugfs", "devpts",
        "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs", "mqueue",  "nsfs",     "overlay", "proc",
        "pstore",   "ramfs",       "securityfs", "squashfs",  "sysfs",   "tmpfs",    "tracefs"};
    return volume.isValid() && volume.isReady() && volume.device().startsWith("/dev/") &&
           !pseudo.contains(volume.fileSystemType()) && QFileInfo(volume.rootPath()).isDir();
}

} // namespace

QList<Drive> SystemDriveCatalogue::drives()
{
    QList<Drive> result{{QStringLiteral("/"), QStringLiteral("/")}, {QDir::homePath(), QDir::homePath()}};
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    QSet<QString> seen{QStringLiteral("/")};
    for (const QStorageInfo& volume : volumes) {
        if (!isRealStorage(volume) || seen.contains(volume.rootPath()))
            continue;
        seen.insert(volume.rootPath());
        const QString name = volume.name();
        result.push_back(
            {name.isEmpty() ? volume.rootPath() : volume.rootPath() + QStringLiteral(" [") + name + u']',
             volume.rootPath()});
    }
    return result;
}

bool SystemDriveCatalogue::isCdRom(const Drive& drive)
{
    const QStorageInfo volume(drive.root);
    if (!volume.isValid() || volume.rootPath() != QDir::cleanPath(drive.root))
        return false;
    const QByteArray type = volume.fileSystemType();
    const QByteArray device = volume.device();
    return type == "iso9660" || type == "udf" || device.startsWith("/dev/sr") || device == "/dev/cdrom";
}

} // namespace tamberly
