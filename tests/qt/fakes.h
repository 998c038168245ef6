// The Qt tests' recorded events and services.

#pragma once

#include "qt_clipboard.h"
#include "stand_ins.h"

#include <QString>
#include <QStringList>

namespace tamberly::testing {

// The calls a view reported, as the Qt tests compare them; a path's bytes one to a character, so
// names that are not UTF-8 stay apart.
inline QStringList callsOf(const std::vector<std::string>& calls)
{
    QStringList list;
    for (const std::string& call : calls)
        list << QString::fromLatin1(call.data(), qsizetype(call.size()));
    return list;
}

// The services a window needs: the shared stand-ins with two drives, "/" and "/home", where the
// program works, and the offscreen platform's clipboard, which only the test process sees.
struct QtFakeServices : FakeServices
{
    QtClipboard qtClipboard;

    QtFakeServices()
    {
        drives.list = {{u"/", u"/"}, {u"/home", u"/home"}};
        folders.folders = {u"/", u"/home"};
        folders.working = u"/home";
    }

    Services services() { return servicesWith(qtClipboard); }
};

} // namespace tamberly::testing
