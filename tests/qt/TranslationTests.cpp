// Qt's own texts in the user's language: the fields' context menu under a Ukrainian locale, in
// the window's font. The window's own texts stay as they are.

#include "QtForms.h"
#include "Translations.h"
#include "Unit24.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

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
    QCOMPARE(QLocale::system().name(), u"uk_UA"_s);
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), u"&Копіювати"_s);
}

void TranslationTests::fieldMenuSpeaksTheLocalesLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("actions");

    // The texts of Debian's qtbase_uk.qm and qtbase_de.qm; English is Qt's own.
    QTest::newRow("Ukrainian") << u"uk_UA"_s
                               << QStringList{u"&Повернути"_s, u"П&овторити"_s, u"Ви&різати"_s,
                                              u"&Копіювати"_s, u"&Вставити"_s, u"Видалити"_s,
                                              u"Виділити все"_s};
    QTest::newRow("German") << u"de_DE"_s
                            << QStringList{u"&Rückgängig"_s, u"Wieder&herstellen"_s, u"&Ausschneiden"_s,
                                           u"&Kopieren"_s, u"Einf&ügen"_s, u"Löschen"_s, u"Alles auswählen"_s};
    QTest::newRow("English") << u"en_US"_s
                             << QStringList{u"&Undo"_s, u"&Redo"_s, u"Cu&t"_s, u"&Copy"_s, u"&Paste"_s,
                                            u"Delete"_s, u"Select All"_s};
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
    QTest::newRow("Ukrainian") << u"uk_UA"_s;
    QTest::newRow("German") << u"de_DE"_s;
}

void TranslationTests::windowTextsStayUkrainian()
{
    QFETCH(QString, locale);
    LoadQtTranslations(QtApplicationObject(), QLocale(locale));
    form_ = std::make_unique<TForm24>();
    QCOMPARE(QtWidget(form_.get())->windowTitle(), u"Монте-Карло"_s);
    QCOMPARE(QtWidget(form_->Button1)->text(), u"Змоделювати"_s);
    QCOMPARE(QtWidget(form_->Label1)->text(), u"Сторона"_s);
    QCOMPARE(QtWidget(form_->Label5)->text(), u"Label5"_s);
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
