#pragma once

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>

// The program's own edit control, used for the tolerance fields: a one-field
// text box that aligns its text, changes background colour and font with the
// focus, keeps Enter, Up and Down to single-line use, restores on Esc the text
// it had when it received the focus and, for a numeric input kind (Entrada),
// drops typed characters that cannot belong to a number and checks every
// change of its text while it has the focus, with an error message box.
//
// The text may hold line breaks (as carriage return + line feed), so the base
// is a plain-text editor shown as one line unless the text has several.
class TAlignEdit final : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(QColor ColorOnFocus READ ColorOnFocus WRITE setColorOnFocus)
    Q_PROPERTY(QColor ColorOnNoFocus READ ColorOnNoFocus WRITE setColorOnNoFocus)
    Q_PROPERTY(bool ExitOnReturn READ ExitOnReturn WRITE setExitOnReturn)
    Q_PROPERTY(QFont FontOnFocus READ FontOnFocus WRITE setFontOnFocus)
    Q_PROPERTY(QFont FontOnNoFocus READ FontOnNoFocus WRITE setFontOnNoFocus)
    Q_PROPERTY(bool MultiLine READ MultiLine WRITE setMultiLine)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)
    Q_PROPERTY(Tentrada Entrada READ Entrada WRITE setEntrada)
    Q_PROPERTY(QString Text READ text WRITE setText)

public:
    enum TAlignment : quint8 { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    // Input kind: any text, a distance, or an angle in degrees with minutes
    // and seconds packed into the first four decimals.
    enum Tentrada : quint8 { enString, enDistancia, enAngulo };
    Q_ENUM(Tentrada)

    explicit TAlignEdit(QWidget *parent = nullptr);
    ~TAlignEdit() override;

    // The text, line breaks as "\r\n". Setting a different text raises the
    // change step (checked only while the control has the focus).
    QString text() const { return m_text; }
    void setText(const QString &text);

    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);

    // Background colours with and without the focus. Setting ColorOnNoFocus
    // colours the control at once, even while it has the focus.
    QColor ColorOnFocus() const { return m_colorOnFocus; }
    void setColorOnFocus(const QColor &color);
    QColor ColorOnNoFocus() const { return m_colorOnNoFocus; }
    void setColorOnNoFocus(const QColor &color);

    // Fonts with and without the focus, copied in; textColor is the font's
    // colour (invalid: the window text colour). Setting FontOnNoFocus
    // changes the control's font at once, even while it has the focus.
    QFont FontOnFocus() const { return m_fontOnFocus; }
    QColor FontOnFocusColor() const { return m_fontOnFocusColor; }
    void setFontOnFocus(const QFont &font, const QColor &textColor = QColor());
    QFont FontOnNoFocus() const { return m_fontOnNoFocus; }
    QColor FontOnNoFocusColor() const { return m_fontOnNoFocusColor; }
    void setFontOnNoFocus(const QFont &font, const QColor &textColor = QColor());

    // Enter moves the focus on as a Tab would (Shift+Enter back). Turning it
    // on turns MultiLine off without touching the text or WordWrap.
    bool ExitOnReturn() const { return m_exitOnReturn; }
    void setExitOnReturn(bool on);

    // Up and Down move between lines instead of acting as Left and Right.
    // Turning it on turns ExitOnReturn off; turning it off joins the lines
    // (each carriage return goes with the character after it) and turns
    // WordWrap off.
    bool MultiLine() const { return m_multiLine; }
    void setMultiLine(bool on);

    // Long text wraps instead of scrolling sideways. Any change of it turns
    // MultiLine on.
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);

    // The current text is not checked again when the kind changes.
    Tentrada Entrada() const { return m_entrada; }
    void setEntrada(Tentrada entrada);

Q_SIGNALS:
    // OnEnter: the control received the focus; its focus colour and font are
    // on, and the text that Esc restores is taken after this signal.
    void entered();
    // OnExit: the control lost the focus to another control of its window
    // (not when its window was merely deactivated, e.g. by a message box).
    void exited();
    // OnChange: the text changed and passed the check (or was not checked).
    void changed();
    // OnKeyDown: a key as the control's key handling left it (0 for a key the
    // control swallows, Qt::Key_Left for Up in single-line use...).
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // OnKeyPress: a typed character as the control left it (a null character
    // for one it dropped).
    void keyPress(QChar character);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The exit: unfocused colour and font, then OnExit.
    void leave();
    // Whether widget is a control of this window other than this one (the
    // menu bar and menus are not controls).
    bool isOtherControl(const QWidget *widget) const;
    // The application's focus went to now while this control kept its
    // window's focus (menu bar, pop-up, another window): an exit when now is
    // another control of the window.
    void focusMovedOn(QWidget *now);
    void documentChanged();
    void Change();
    bool takesCharacter(QChar c) const;
    void applyColor(const QColor &color);
    void applyFont(const QFont &font, const QColor &textColor);
    void applyAlignment();
    void applyWrap();

    TAlignment m_alignment = taLeftJustify;
    QColor m_colorOnFocus;
    QColor m_colorOnNoFocus;
    QFont m_fontOnFocus;
    QColor m_fontOnFocusColor;
    QFont m_fontOnNoFocus;
    QColor m_fontOnNoFocusColor;
    bool m_exitOnReturn = false;
    bool m_focused = false;
    bool m_multiLine = false;
    bool m_wordWrap = false;
    Tentrada m_entrada = enString;
    QString m_entryText;

    QString m_text;          // the control's text, line breaks "\r\n"
    QString m_shownText;     // the document's plain text last seen
    bool m_settingText = false;
};
