#pragma once
// Qt's own texts (the buttons of message boxes, the file dialog, the print dialog) in the
// interface language. Our string tables hold only the tool's texts; Qt's come from the
// translations that Debian's qt6-translations-l10n installs in Qt's translations folder.
// English (language 1) is Qt's own language and needs none.

#include <memory>

class QCoreApplication;
class QTranslator;

namespace vx::app {

// Loads and installs Qt's translation for `language` (0 Chinese, 1 English) into `app`. The
// translator returned must live as long as it is installed; null when there is none to install
// (English) or when the translation files are missing, in which case Qt's texts stay English.
std::unique_ptr<QTranslator> InstallQtTranslations(QCoreApplication& app, int language);

} // namespace vx::app
