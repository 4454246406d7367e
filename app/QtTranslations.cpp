/*
 * Installs Qt's Chinese catalogue only for language 0; any other language, or a catalogue that
 * fails to load, yields null with nothing installed. On success the caller owns the installed
 * translator and must keep it alive.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vx::app {

std::unique_ptr<QTranslator> InstallQtTranslations(QCoreApplication& app, int language)
{
    if (language != 0)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    // "qt_zh_CN" gathers the catalogues of Qt's modules (qtbase, qtmultimedia, ...).
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    app.installTranslator(translator.get());
    return translator;
}

} // namespace vx::app
