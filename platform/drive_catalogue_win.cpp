#include "drive_catalogue.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace tamberly {

QList<Drive> SystemDriveCatalogue::drives()
{
    QList<Drive> result;
    std::vector<char> buffer(GetLogicalDriveStringsA(0, nullptr) + 1);
    const DWORD length = GetLogicalDriveStringsA(static_cast<DWORD>(buffer.size()), buffer.data());
    for (const char* root = buffer.data(); root < buffer.data() + length && *root;
         root += std::strlen(root) + 1) {
        const QString rootPath = QString::fromLocal8Bit(root); // "C:\"
        result.push_back({rootPath.left(2).toLower(), rootPath});
    }
    return result;
}

bool SystemDriveCatalogue::isCdRom(const Drive& drive)
{
    // The query needs the root with its trailing backslash; a bare "c:" is not a root to it.
    return GetDriveTypeA(drive.root.toLocal8Bit().constData()) == DRIVE_CDROM;
}

} // namespace tamberly
