#include "ErrorBox.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr QChar kEllipsis = u'\u2026';

// The first count characters, one fewer where the cut would split a surrogate pair.
QStringView Head(QStringView text, qsizetype count)
{
    if (count >= text.size())
        return text;
    if (count > 0 && text[count - 1].isHighSurrogate())
        --count;
    return text.first(count);
}

// The last count characters, one fewer where the cut would split a surrogate pair.
QStringView Tail(QStringView text, qsizetype count)
{
    if (count >= text.size())
        return text;
    if (count > 0 && text[text.size() - count].isLowSurrogate())
        --count;
    return text.last(count);
}

// At most maxLines lines of the text wrapped at the width, at word boundaries, and anywhere in a
// word longer than a line. A line break in the text ends a line, and is left out of it.
QStringList WrappedLines(QStringView text, const QLabel& label, int width, int maxLines)
{
    QString paragraph = text.toString();
    paragraph.replace(u'\n', QChar::LineSeparator); // QTextLayout breaks lines only there
    QTextLayout layout(paragraph, label.font(), &label);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < maxLines; line = layout.createLine()) {
        line.setLineWidth(width);
        QStringView lineText = text.sliced(line.textStart(), line.textLength());
        if (lineText.endsWith(u'\n'))
            lineText.chop(1);
        lines.append(lineText.toString());
    }
    layout.endLayout();
    return lines;
}

// The line shortened, if need be, so that "…" fits after it.
QString WithEllipsis(QString line, const QFontMetrics& metrics, int width)
{
    while (!line.isEmpty() && metrics.horizontalAdvance(line + kEllipsis) > width)
        line.chop(line.back().isLowSurrogate() && line.size() > 1 ? 2 : 1);
    return line + kEllipsis;
}

// The message in lines of the width, all of them if there are no more than maxLines; else its
// first lines, the last of them ending in "…", and its last lines, where a message says what went
// wrong.
QString ShortenedToLines(const QString& message, const QLabel& label, int width, int maxLines)
{
    // Characters narrower than a pixel are rare (combining and zero-width ones), so this many
    // characters from either end fill the lines; the middle of a huge message is never laid out.
    const qsizetype reach = qsizetype(maxLines) * width;
    constexpr int kAll = std::numeric_limits<int>::max();
    const int tailLines = maxLines > 1 ? std::max(1, maxLines / 4) : 0;
    const int headLines = maxLines - tailLines;
    QStringList head;
    QStringList tail;
    if (message.size() <= 2 * reach) {
        const QStringList lines = WrappedLines(message, label, width, kAll);
        if (lines.size() <= maxLines)
            return lines.join(u'\n');
        head = lines.first(headLines);
        tail = lines.last(tailLines);
    } else {
        head = WrappedLines(Head(message, reach), label, width, headLines);
        // The first of these lines starts anywhere; only the last ones are kept.
        const QStringList ending = WrappedLines(Tail(message, reach), label, width, kAll);
        tail = ending.last(std::min<qsizetype>(tailLines, ending.size()));
    }
    head.back() = WithEllipsis(head.back(), QFontMetrics(label.font(), &label), width);
    return (head + tail).join(u'\n');
}

// How large the box may be on its screen. QMessageBox wraps a message at the box's width but
// lets the box grow to any height, and cuts off a word wider than the box. Three quarters of the
// screen's height leave room for the title bar and frame that a window manager adds, not known
// before the box shows, and keep the window the message is about in sight; a sixteenth of its
// width, for the frame's sides.
struct BoxBounds {
    explicit BoxBounds(const QRect& screen)
        : Widest(screen.width() - screen.width() / 16), Tallest(screen.height() * 3 / 4)
    {
    }

    bool Hold(const QWidget& box) const { return box.width() <= Widest && box.height() <= Tallest; }

    int Widest;
    int Tallest;
};

// Shows the message as QMessageBox lays it out, or as much of its start as could possibly fit
// (more characters of the font's average width than fill every line across the whole screen
// cannot), which is laid out at the width QMessageBox gives such a message. True where the box
// shows the message whole and fits.
bool ShowAsItIs(QMessageBox& box, QLabel& label, const QString& message, const BoxBounds& bounds, int lines)
{
    const QFontMetrics metrics(label.font(), &label);
    const qsizetype screenful = qsizetype(lines) * std::max(1, bounds.Widest / std::max(1, metrics.averageCharWidth()));
    const bool whole = message.size() <= screenful;
    box.setText(whole ? message : Head(message, screenful).toString());
    box.layout()->activate();
    const bool nothingCutOff = label.minimumSizeHint().width() <= label.width();
    return whole && nothingCutOff && bounds.Hold(box);
}

// Shows the message in lines of the width the label has, or less where the box is too wide, as
// many as fit. Each round makes the lines narrower or fewer.
void ShowInLines(QMessageBox& box, QLabel& label, const QString& message, const BoxBounds& bounds, int lines)
{
    const int lineSpacing = std::max(1, QFontMetrics(label.font(), &label).lineSpacing());
    int width = label.contentsRect().width() - std::max(0, box.width() - bounds.Widest);
    for (int round = 0; round < 10; ++round) {
        box.setText(ShortenedToLines(message, label, width, lines));
        if (box.width() > bounds.Widest && width > 1)
            width = std::max(1, width - (box.width() - bounds.Widest));
        else if (box.height() > bounds.Tallest && lines > 1)
            lines = std::max(1, lines - (box.height() - bounds.Tallest + lineSpacing - 1) / lineSpacing);
        else
            break;
    }
}

} // namespace

TErrorBox::TErrorBox(const QString& title, const QString& message, QWidget* owner)
    : QMessageBox(QMessageBox::Critical, title, QString(), QMessageBox::Ok, owner), message_(message)
{
    // A message is plain text, whatever it quotes; no "<b>" of a user's turns bold.
    setTextFormat(Qt::PlainText);
    setText(message_);
}

QString TErrorBox::CopiedText() const
{
    const QString rule = QStringLiteral("---------------------------\n");
    QString buttonTexts;
    for (const QAbstractButton* button : buttons())
        buttonTexts += button->text() + QStringLiteral("   ");
    return rule + windowTitle() + u'\n' + rule + message_ + u'\n' + rule + buttonTexts + u'\n' + rule;
}

void TErrorBox::showEvent(QShowEvent* event)
{
    // Before QMessageBox's own handling, which places the box for the size it has by then.
    FitToScreen();
    QMessageBox::showEvent(event);
}

void TErrorBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(CopiedText());
        return;
    }
    QMessageBox::keyPressEvent(event);
}

QLabel* TErrorBox::MessageLabel() const
{
    const QList<QLabel*> labels = findChildren<QLabel*>();
    const auto found = std::find_if(labels.begin(), labels.end(), [&](QLabel* label) { return label->text() == text(); });
    return found == labels.end() ? nullptr : *found;
}

void TErrorBox::FitToScreen()
{
    QLabel* label = MessageLabel();
    if (!label || message_.isEmpty())
        return;
    const BoxBounds bounds(screen()->availableGeometry());
    const int lines = std::max(1, bounds.Tallest / std::max(1, QFontMetrics(label->font(), label).lineSpacing()));
    if (ShowAsItIs(*this, *label, message_, bounds, lines))
        return;
    ShowInLines(*this, *label, message_, bounds, lines);
    // A screen reader reads the message whole, not the lines shown.
    label->setAccessibleName(message_);
}
