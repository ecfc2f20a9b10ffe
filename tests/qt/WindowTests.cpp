// What only the main window on Qt has, beside the behaviour every windowing system shares
// (../window/Behaviour.json): Qt's classic style, the window's own title, the caret keys of Qt's
// field, and the program's icon.

#include "QtForms.h"
#include "Unit24.h"

#include <QStyle>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class WindowTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void usesTheClassicStyleAndItsOwnTitle();
    void upAndDownInAFieldLeaveTheCaret();
    void iconIs32By32With32Bits();

private:
    FormWindow* Window() const { return QtWidget(form_.get()); }

    std::unique_ptr<TForm24> form_;
};

// Focus and key delivery depend on the window being active, so the wait comes before the test
// body. If it times out, Qt Test records the failure and skips the test function.
void WindowTests::init()
{
    form_ = std::make_unique<TForm24>();
    Window()->show();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
}

void WindowTests::cleanup()
{
    form_.reset();
}

void WindowTests::usesTheClassicStyleAndItsOwnTitle()
{
    QCOMPARE(Window()->style()->name(), u"windows"_s);
    // Nothing appended to the caption, such as the application's name.
    QCOMPARE(Window()->windowHandle()->title(), u"Монте-Карло"_s);
}

// Qt's single-line field takes Up and Down as nothing at all; neither leaves the field.
void WindowTests::upAndDownInAFieldLeaveTheCaret()
{
    QTest::keyClick(Window()->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(Window()->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Edit2));
    QTest::keyClick(Window()->windowHandle(), Qt::Key_End);
    QTest::keyClick(Window()->windowHandle(), Qt::Key_Up);
    QCOMPARE(QtWidget(form_->Edit2)->cursorPosition(), 3);
    QTest::keyClick(Window()->windowHandle(), Qt::Key_Left);
    QTest::keyClick(Window()->windowHandle(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Edit2));
    QCOMPARE(QtWidget(form_->Edit2)->cursorPosition(), 2);
}

void WindowTests::iconIs32By32With32Bits()
{
    const QIcon icon = QApplication::windowIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(image.depth(), 32);
    QVERIFY(image.hasAlphaChannel());
    int red = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0);
    QVERIFY(red > 0);
}

// The application object has to exist before any form is made and must outlive the tests. qExec()
// returns the number of failures, so the exit status is 0 only when the tests pass.
int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    WindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "WindowTests.moc"
