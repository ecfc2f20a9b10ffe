#include "Translations.h"

#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtTranslations(QCoreApplication& application, const QLocale& locale)
{
    static constexpr auto kName = QLatin1StringView("qtTranslations");
    auto* translator = application.findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly);
    if (!translator) {
        translator = new QTranslator(&application); // owned by the application
        translator->setObjectName(kName);
        QCoreApplication::installTranslator(translator);
    }
    // The widgets' texts are in qtbase_<language>.qm; load() tries the locale's languages in the
    // user's order of preference, and empties the translator where none has a file.
    return translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
