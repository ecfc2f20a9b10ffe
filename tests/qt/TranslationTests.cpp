// Qt's own texts in the user's language: the fields' context menu under a Ukrainian locale, in
// the window's font. The window's own texts stay as they are.

#include "QtForms.h"
#include "Translations.h"
#include "Unit24.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <memory>

class TranslationTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsInTheUsersLanguage();
    void fieldMenuSpeaksTheLocalesLanguage_data();
    void fieldMenuSpeaksTheLocalesLanguage();
    void windowTextsStayUkrainian_data();
    void windowTextsStayUkrainian();

private:
    // Opens a field's context menu as a right click does, and returns it.
    QMenu* OpenContextMenu(QLineEdit* field);

    std::unique_ptr<TForm24> form_;
};

void TranslationTests::init()
{
    form_ = std::make_unique<TForm24>();
    QtWidget(form_.get())->show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(form_.get())));
}

void TranslationTests::cleanup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    form_.reset();
    // Back to the user's language, as the application started.
    LoadQtTranslations(QtApplicationObject(), QLocale::system());
}

QMenu* TranslationTests::OpenContextMenu(QLineEdit* field)
{
    const QPoint inside(field->width() / 2, field->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, field->mapToGlobal(inside));
    QApplication::sendEvent(field, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// main() starts the application under a Ukrainian locale.
void TranslationTests::startsInTheUsersLanguage()
{
    QCOMPARE(QLocale::system().name(), u"uk_UA"_qs);
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), u"&Копіювати"_qs);
}

void TranslationTests::fieldMenuSpeaksTheLocalesLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("actions");

    // The texts of Debian's qtbase_uk.qm and qtbase_de.qm; English is Qt's own.
    QTest::newRow("Ukrainian") << u"uk_UA"_qs
                               << QStringList{u"&Повернути"_qs, u"П&овторити"_qs, u"Ви&різати"_qs,
                                              u"&Копіювати"_qs, u"&Вставити"_qs, u"Видалити"_qs,
                                              u"Виділити все"_qs};
    QTest::newRow("German") << u"de_DE"_qs
                            << QStringList{u"&Rückgängig"_qs, u"Wieder&herstellen"_qs, u"&Ausschneiden"_qs,
                                           u"&Kopieren"_qs, u"Einf&ügen"_qs, u"Löschen"_qs, u"Alles auswählen"_qs};
    QTest::newRow("English") << u"en_US"_qs
                             << QStringList{u"&Undo"_qs, u"&Redo"_qs, u"Cu&t"_qs, u"&Copy"_qs, u"&Paste"_qs,
                                            u"Delete"_qs, u"Select All"_qs};
}

void TranslationTests::fieldMenuSpeaksTheLocalesLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, actions);
    LoadQtTranslations(QtApplicationObject(), QLocale(locale));

    for (EditWidget* field : {QtWidget(form_->Edit1), QtWidget(form_->Edit2), QtWidget(form_->Edit3), QtWidget(form_->Edit4)}) {
        QMenu* menu = OpenContextMenu(field);
        QVERIFY(menu);
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0); // without the shortcut
        }
        QCOMPARE(texts, actions);
        // The window's font, not the application's: family and pixel size.
        QCOMPARE(menu->font(), QtWidget(form_.get())->font());
        QCOMPARE(QFontInfo(menu->font()).family(), QFontInfo(QtWidget(form_.get())->font()).family());
        menu->close();
    }
}

void TranslationTests::windowTextsStayUkrainian_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("Ukrainian") << u"uk_UA"_qs;
    QTest::newRow("German") << u"de_DE"_qs;
}

void TranslationTests::windowTextsStayUkrainian()
{
    QFETCH(QString, locale);
    LoadQtTranslations(QtApplicationObject(), QLocale(locale));
    form_ = std::make_unique<TForm24>();
    QCOMPARE(QtWidget(form_.get())->windowTitle(), u"Монте-Карло"_qs);
    QCOMPARE(QtWidget(form_->Button1)->text(), u"Змоделювати"_qs);
    QCOMPARE(QtWidget(form_->Label1)->text(), u"Сторона"_qs);
    QCOMPARE(QtWidget(form_->Label5)->text(), u"Label5"_qs);
}

int main(int argc, char* argv[])
{
    // The user's locale, as Qt reads it from the environment when the application starts.
    qputenv("LC_ALL", "uk_UA.UTF-8");
    qunsetenv("LANGUAGE");
    TApplication application(argc, argv);
    Application->Initialize();
    TranslationTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "TranslationTests.moc"
