#pragma once

#include <QList>
#include <QString>

namespace tamberly {

struct Drive
{
    QString text; // as the drive list shows it
    QString root; // the folder the folder list opens when the drive is picked
};

// The drives of the machine, as the save dialog lists them.
class DriveCatalogue
{
public:
    virtual ~DriveCatalogue() = default;

    virtual QList<Drive> drives() = 0;
    // The drive type query; the save dialog only needs to tell a CD-ROM drive from the others.
    virtual bool isCdRom(const Drive& drive) = 0;
};

// On Linux: "/", the home folder, then every further mounted volume of real storage.
// On Windows: the drive letters.
class SystemDriveCatalogue final : public DriveCatalogue
{
public:
    QList<Drive> drives() override;
    bool isCdRom(const Drive& drive) override;
};

// The index of the drive whose root is the longest leading part of the folder's path; 0 when none is.
qsizetype driveIndexOf(const QList<Drive>& drives, const QString& folder);

} // namespace tamberly
