#include "controls/TAlignEdit.h"

#include "controls/EntradaCheck.h"
#include "controls/ShownText.h"
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTextOption>

namespace {

// The document's text with its line breaks as '\n' and every other
// character as typed: its plain-text form would also turn non-breaking
// spaces and line separators into blanks and line breaks.
QString documentText(const QTextDocument *document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// The document holds line breaks as '\n'; the control's text as "\r\n".
QString fromDocument(const QString &shown)
{
    QString text = shown;
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

TAlignEdit::TAlignEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab and Shift+Tab move the focus as from any edit.
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
    applyWrap();

    const QPalette standard = QApplication::palette(this);
    m_colorOnFocus = standard.color(QPalette::Base);
    m_colorOnNoFocus = m_colorOnFocus;

    connect(document(), &QTextDocument::contentsChanged, this, &TAlignEdit::documentChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMovedOn(now); });
}

TAlignEdit::~TAlignEdit() = default;

void TAlignEdit::setText(const QString &text)
{
    const QString newText = cased(text);
    if (newText == m_text)
        return;
    m_text = newText;
    m_settingText = true;
    setPlainText(::shownText(newText));
    m_settingText = false;
    const QString plain = documentText(document());
    if (m_passwordChar.isNull()) {
        m_plainShown = plain;
        m_shownText = plain;
    } else {
        showPlain(plain);
    }
    applyAlignment();
    Change();
}

QString TAlignEdit::cased(const QString &text) const
{
    switch (m_charCase) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    default: return text;
    }
}

QString TAlignEdit::masked(const QString &plain) const
{
    QString out = plain;
    for (QChar &c : out)
        if (c != QLatin1Char('\n'))
            c = m_passwordChar;
    return out;
}

void TAlignEdit::showPlain(const QString &plainShown)
{
    m_settingText = true;
    setPlainText(m_passwordChar.isNull() ? plainShown : masked(plainShown));
    m_settingText = false;
    m_plainShown = plainShown;
    m_shownText = documentText(document());
}

void TAlignEdit::documentChanged()
{
    if (m_settingText)
        return;
    // Layout and format changes also report here; only a new text counts.
    const QString shown = documentText(document());
    if (shown == m_shownText)
        return;
    if (m_passwordChar.isNull()) {
        m_plainShown = shown;
        m_shownText = shown;
    } else {
        // Typing, pasting and composing go through insertInput(); what edits
        // the masked document itself deletes (Backspace, Delete, cut), and
        // leaves the cursor where the deleted run began.
        const qsizetype delta = shown.size() - m_shownText.size();
        const int at = textCursor().position();
        QString plain = m_plainShown;
        if (delta < 0) {
            plain.remove(at, -delta);
            m_plainShown = plain;
            m_shownText = shown;
        } else {
            const qsizetype from = std::max<qsizetype>(0, at - delta);
            plain.insert(from, shown.mid(from, delta));
            showPlain(plain);
            QTextCursor c = textCursor();
            c.setPosition(std::min<int>(at, int(m_shownText.size())));
            setTextCursor(c);
        }
    }
    m_text = fromDocument(m_plainShown);
    applyAlignment();
    Change();
}

QString TAlignEdit::adjustInput(const QString &input) const
{
    if (isReadOnly())
        return QString();
    QString adjusted = cased(input);
    if (m_maxLength > 0) {
        const QTextCursor c = textCursor();
        const qsizetype kept = m_plainShown.size() - (c.selectionEnd() - c.selectionStart());
        adjusted.truncate(std::max<qsizetype>(0, m_maxLength - kept));
    }
    return adjusted;
}

void TAlignEdit::insertInput(const QString &input)
{
    if (input.isEmpty())
        return;
    if (m_passwordChar.isNull()) {
        insertPlainText(input);
        return;
    }
    QString in = input;
    in.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QTextCursor c = textCursor();
    const int from = c.selectionStart();
    QString plain = m_plainShown;
    plain.replace(from, c.selectionEnd() - from, in);
    showPlain(plain);
    QTextCursor after = textCursor();
    after.setPosition(std::min<int>(from + int(in.size()), int(m_shownText.size())));
    setTextCursor(after);
    m_text = fromDocument(m_plainShown);
    applyAlignment();
    Change();
}

void TAlignEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source->hasText())
        return;
    const QString input = adjustInput(source->text());
    if (input == source->text() && m_passwordChar.isNull())
        QPlainTextEdit::insertFromMimeData(source);
    else
        insertInput(input);
}

void TAlignEdit::setCharCase(TEditCharCase charCase)
{
    m_charCase = charCase;
    setText(m_text);
}

void TAlignEdit::setPasswordChar(QChar c)
{
    if (c == m_passwordChar)
        return;
    m_passwordChar = c;
    // Undoing in the masked document would bring back masks, not characters.
    setUndoRedoEnabled(c.isNull());
    showPlain(m_plainShown);
    applyAlignment();
}

void TAlignEdit::setBorderStyle(TBorderStyle style) { setFrameShape(style == bsNone ? NoFrame : StyledPanel); }

void TAlignEdit::setHideSelection(bool on)
{
    m_hideSelection = on;
    applyColor(palette().color(QPalette::Base));
    applyFont(font(), palette().color(QPalette::Text));
}

void TAlignEdit::setShowHint(bool on)
{
    m_showHint = on;
    setToolTip(m_showHint ? m_hint : QString());
}

void TAlignEdit::setHint(const QString &hint)
{
    m_hint = hint;
    setToolTip(m_showHint ? m_hint : QString());
}

void TAlignEdit::keyReleaseEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    Q_EMIT keyUp(event->key(), event->modifiers());
}

void TAlignEdit::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    Q_EMIT mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TAlignEdit::mouseMoveEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    Q_EMIT mouseMove(event->modifiers(), at.x(), at.y());
}

void TAlignEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    if (event->button() == Qt::LeftButton && rect().contains(at))
        Q_EMIT clicked();
    Q_EMIT mouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void TAlignEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

void TAlignEdit::Change()
{
    if (m_focused && m_entrada != enString && !entradacheck::skipsCheck(m_text)) {
        const auto failure = entradacheck::check(m_text, m_entrada == enAngulo ? entradacheck::Kind::Angle
                                                                               : entradacheck::Kind::Distance);
        if (failure) {
            dialogs::messageBox(nullptr, failure->message, failure->caption,
                                dialogs::MbOk | dialogs::MbIconError | dialogs::MbTaskModal);
            return;
        }
    }
    Q_EMIT changed();
}

void TAlignEdit::setAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    applyAlignment();
}

void TAlignEdit::setColorOnFocus(const QColor &color)
{
    m_colorOnFocus = color;
    if (m_focused)
        applyColor(color);
}

void TAlignEdit::setColorOnNoFocus(const QColor &color)
{
    m_colorOnNoFocus = color;
    applyColor(color);
}

void TAlignEdit::setFontOnFocus(const QFont &font, const QColor &textColor)
{
    m_fontOnFocus = font;
    m_fontOnFocusColor = textColor;
    if (m_focused)
        applyFont(m_fontOnFocus, m_fontOnFocusColor);
}

void TAlignEdit::setFontOnNoFocus(const QFont &font, const QColor &textColor)
{
    m_fontOnNoFocus = font;
    m_fontOnNoFocusColor = textColor;
    applyFont(m_fontOnNoFocus, m_fontOnNoFocusColor);
}

void TAlignEdit::setExitOnReturn(bool on)
{
    if (on == m_exitOnReturn)
        return;
    m_exitOnReturn = on;
    if (on)
        m_multiLine = false; // directly: the text keeps its line breaks, WordWrap stays
}

void TAlignEdit::setMultiLine(bool on)
{
    if (on == m_multiLine)
        return;
    if (on) {
        setExitOnReturn(false);
    } else {
        // A carriage return goes with whatever follows it, normally the line
        // feed of its line break, so the lines join with no separator.
        QString joined;
        joined.reserve(m_text.size());
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            if (m_text.at(i) == QLatin1Char('\r'))
                ++i;
            else
                joined.append(m_text.at(i));
        }
        setText(joined);
        m_wordWrap = false;
    }
    m_multiLine = on;
    applyWrap();
}

void TAlignEdit::setWordWrap(bool on)
{
    if (on == m_wordWrap)
        return;
    m_wordWrap = on;
    setMultiLine(true);
    applyWrap();
}

void TAlignEdit::setEntrada(Tentrada entrada) { m_entrada = entrada; }

void TAlignEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // Back from another window (a message box, another program): the control
    // never lost the focus of its own window.
    if (m_focused)
        return;
    m_focused = true;
    if (m_alignment != taLeftJustify)
        viewport()->update();
    applyColor(m_colorOnFocus);
    applyFont(m_fontOnFocus, m_fontOnFocusColor);
    Q_EMIT entered();
    m_entryText = m_text;
    selectAll();
}

void TAlignEdit::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Losing the active window, a context menu, or the menu bar taking the
    // keyboard (Alt alone) leaves the control the one its window comes back
    // to; only a move to another control is an exit. Should the focus go on
    // from there to another control, focusMovedOn() makes the exit then.
    const Qt::FocusReason reason = event->reason();
    const bool away =
        reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
    if (!m_focused || (away && !isOtherControl(window()->focusWidget())))
        return;
    leave();
}

bool TAlignEdit::isOtherControl(const QWidget *widget) const
{
    return widget && widget != this && widget->window() == window() && !qobject_cast<const QMenuBar *>(widget)
           && !qobject_cast<const QMenu *>(widget);
}

void TAlignEdit::focusMovedOn(QWidget *now)
{
    if (m_focused && !hasFocus() && isOtherControl(now))
        leave();
}

void TAlignEdit::leave()
{
    m_focused = false;
    if (m_alignment != taLeftJustify)
        viewport()->update();
    applyColor(m_colorOnNoFocus);
    applyFont(m_fontOnNoFocus, m_fontOnNoFocusColor);
    Q_EMIT exited();
}

void TAlignEdit::keyPressEvent(QKeyEvent *event)
{
    // A key press carries both the key (navigation and editing) and the
    // character it types; each has its own step.
    // Ctrl and Meta combinations are shortcuts (Ctrl+V pastes) whatever text
    // the keyboard attaches to them.
    const QString typed = event->text();
    const bool typesCharacter = !typed.isEmpty() && typed.at(0).unicode() >= 32 && typed.at(0).unicode() != 127
                                && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    // Backspace, Esc and the Ctrl+letter codes type control characters, which
    // every kind keeps: OnKeyPress sees them as typed, the editor acts on the key.
    const QChar control = !typed.isEmpty() && typed.at(0).unicode() < 32 ? typed.at(0) : QChar();

    int key = event->key();
    if (m_exitOnReturn && isEnterKey(key)) {
        const bool back = event->modifiers() & Qt::ShiftModifier;
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                                                        back ? Qt::ShiftModifier : Qt::NoModifier));
    } else if (!m_exitOnReturn && !m_multiLine) {
        if (isEnterKey(key))
            key = 0;
        else if (key == Qt::Key_Up)
            key = Qt::Key_Left;
        else if (key == Qt::Key_Down)
            key = Qt::Key_Right;
    }
    if (key == Qt::Key_Escape && m_text != m_entryText)
        setText(m_entryText);
    Q_EMIT keyDown(key, event->modifiers());

    if (isEnterKey(event->key()) || key == Qt::Key_Escape) {
        // The control is always multi-line to its window: Enter and Esc stop
        // here instead of acting on the window, and Enter never breaks a line.
        if (isEnterKey(event->key()))
            Q_EMIT keyPress(QChar());
        else if (!control.isNull())
            Q_EMIT keyPress(control);
        event->accept();
        return;
    }
    if (!control.isNull())
        Q_EMIT keyPress(control);

    if (typesCharacter) {
        QString kept;
        for (const QChar c : typed) {
            const bool takes = takesCharacter(c);
            Q_EMIT keyPress(takes ? c : QChar());
            if (takes)
                kept.append(c);
        }
        const QString input = adjustInput(kept);
        if (input == typed && m_passwordChar.isNull())
            QPlainTextEdit::keyPressEvent(event);
        else
            insertInput(input);
        event->accept();
        return;
    }

    if (key == event->key()) {
        QPlainTextEdit::keyPressEvent(event);
    } else {
        QKeyEvent mapped(event->type(), key, event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                         event->nativeModifiers(), QString(), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&mapped);
        event->setAccepted(mapped.isAccepted());
    }
}

void TAlignEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text composed by an input method is typed text too.
    const QString commit = event->commitString();
    QString kept;
    for (const QChar c : commit) {
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && takesCharacter(c))
            kept.append(c);
    }
    const QString input = adjustInput(kept);
    if (!m_passwordChar.isNull()) {
        insertInput(input);
        event->accept();
        return;
    }
    if (input == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(input, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&filtered);
}

bool TAlignEdit::takesCharacter(QChar c) const
{
    return m_entrada == enString || entradacheck::isNumericCharacter(c.unicode());
}

void TAlignEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    applyAlignment();
}

void TAlignEdit::applyColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    // The selection stays but is hidden while the control has no focus,
    // unless HideSelection is off.
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               m_hideSelection ? color : QApplication::palette(this).color(QPalette::Active, QPalette::Highlight));
    setPalette(p);
}

void TAlignEdit::applyFont(const QFont &font, const QColor &textColor)
{
    setFont(font);
    QPalette p = palette();
    const QColor text = textColor.isValid() ? textColor : QApplication::palette(this).color(QPalette::Text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               m_hideSelection ? text : QApplication::palette(this).color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    applyAlignment();
}

void TAlignEdit::applyAlignment()
{
    Qt::Alignment flag = Qt::AlignLeft;
    if (m_alignment == taRightJustify)
        flag = Qt::AlignRight;
    else if (m_alignment == taCenter)
        flag = Qt::AlignHCenter;
    // A line wider than the control scrolls sideways from its start, as a
    // left-aligned one does; centring or right-aligning it would push its
    // start out of reach.
    if (flag != Qt::AlignLeft && lineWrapMode() == NoWrap) {
        const qreal available = viewport()->width() - 2 * document()->documentMargin();
        const QFontMetricsF metrics(font());
        for (const QString &line : m_shownText.split(QLatin1Char('\n'))) {
            if (metrics.horizontalAdvance(line) > available) {
                flag = Qt::AlignLeft;
                break;
            }
        }
    }
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() != flag) {
        option.setAlignment(flag);
        document()->setDefaultTextOption(option);
    }
}

void TAlignEdit::applyWrap()
{
    setLineWrapMode(m_wordWrap ? WidgetWidth : NoWrap);
    applyAlignment();
}
