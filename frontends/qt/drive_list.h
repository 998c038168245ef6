// The Qt save dialog's drive list.

#pragma once

#include <QComboBox>

namespace tamberly {

// The save dialog's drive list. The closed box keeps its size, while the open list is as wide as its
// longest entry whatever the style; every entry's full text is its tool tip and its accessible name,
// so volumes whose texts begin alike stay apart.
class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(QWidget* parent = nullptr);

    void showPopup() override;
};

} // namespace tamberly
