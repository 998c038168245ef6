// The toolkit's own texts in Russian: the system's translation of Qt.

#pragma once

class QCoreApplication;
class QTranslator;

namespace tamberly {

// Loads the system's Russian translation of Qt's own texts (the line edits' menus, the standard
// buttons) into the application, whatever the session's language, and returns it; the application
// owns it. Null when it is not installed: the program then runs on with the toolkit's English texts.
QTranslator* installToolkitTranslation(QCoreApplication& application);

} // namespace tamberly
