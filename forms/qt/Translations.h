#pragma once

#include <QCoreApplication>
#include <QLocale>

// Puts Qt's own texts (a field's context menu, the buttons of standard boxes) into the language of
// the locale, from Qt's translations (Debian's qt6-translations-l10n). Called again, it replaces
// the texts it loaded before. Returns false, and leaves Qt's English, where the locale has none.
bool LoadQtTranslations(QCoreApplication& application, const QLocale& locale);
