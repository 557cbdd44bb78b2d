#pragma once

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>
#include <algorithm>

// The program's own edit control, used for the tolerance fields: a one-field
// text box that aligns its text, changes background colour and font with the
// focus, keeps Enter, Up and Down to single-line use, restores on Esc the text
// it had when it received the focus and, for a numeric input kind (Entrada),
// drops typed characters that cannot belong to a number and checks every
// change of its text while it has the focus, with an error message box.
//
// The text may hold line breaks (as carriage return + line feed), so the base
// is a plain-text editor shown as one line unless the text has several.
//
// The edit base's properties and events that the control publishes again,
// and what each is here:
//
// | published        | here                                                    |
// |------------------|---------------------------------------------------------|
// | AutoSelect       | kept (default on); no effect of its own: entering the   |
// |                  | control selects the whole text whatever it says         |
// | AutoSize         | kept (default on); means nothing here: the window gives |
// |                  | the control its height                                  |
// | BorderStyle      | bsSingle: the edit frame; bsNone: no frame              |
// | CharCase         | ecUpperCase/ecLowerCase: typed, pasted and set texts    |
// |                  | take that case; setting it converts the text at once    |
// | Ctl3D            | means nothing here (the style draws one frame)          |
// | DragCursor       | means nothing here (no dragging of controls)            |
// | DragMode         | means nothing here                                      |
// | Enabled          | QWidget::enabled                                        |
// | HideSelection    | on: the selection shows only while focused              |
// | MaxLength        | 0: no limit; else typing, pasting and input methods    |
// |                  | stop at that many characters (set texts are not cut)    |
// | OEMConvert       | means nothing here (text is Unicode, no OEM code page)  |
// | ParentColor      | means nothing here: the focus colours set the colour    |
// | ParentCtl3D      | means nothing here                                      |
// | ParentFont       | means nothing here: the focus fonts set the font        |
// | ParentShowHint   | means nothing here (ShowHint is the control's own)      |
// | PasswordChar     | not null: every character shows as it; text() and the   |
// |                  | checks keep the real text                               |
// | PopupMenu        | QWidget::contextMenuPolicy with the caller's menu       |
// | ReadOnly         | QPlainTextEdit::readOnly: no typing, pasting or cutting |
// | ShowHint, Hint   | the tool tip, shown when ShowHint is on                 |
// | TabOrder, TabStop| the window's tab order; focusPolicy                     |
// | Text, Visible    | text(); QWidget::visible                                |
// | OnChange, OnEnter, OnExit, OnKeyDown, OnKeyPress | the signals below          |
// | OnKeyUp          | keyUp(), for every key release                          |
// | OnClick          | clicked(), a left click released on the control         |
// | OnDblClick       | doubleClicked()                                         |
// | OnMouseDown/Move/Up | mouseDown(), mouseMove(), mouseUp(), in the         |
// |                  | control's pixels                                        |
// | OnDragDrop, OnDragOver, OnEndDrag, OnStartDrag | mean nothing here        |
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
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE setAutoSelect)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(TEditCharCase CharCase READ CharCase WRITE setCharCase)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE setHideSelection)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(bool OEMConvert READ OEMConvert WRITE setOEMConvert)
    Q_PROPERTY(QChar PasswordChar READ PasswordChar WRITE setPasswordChar)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE setShowHint)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)

public:
    enum TAlignment : quint8 { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    // Input kind: any text, a distance, or an angle in degrees with minutes
    // and seconds packed into the first four decimals.
    enum Tentrada : quint8 { enString, enDistancia, enAngulo };
    Q_ENUM(Tentrada)
    enum TBorderStyle : quint8 { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)
    enum TEditCharCase : quint8 { ecNormal, ecUpperCase, ecLowerCase };
    Q_ENUM(TEditCharCase)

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

    // The edit base's published properties (table above).
    bool AutoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }
    TBorderStyle BorderStyle() const { return frameShape() == NoFrame ? bsNone : bsSingle; }
    void setBorderStyle(TBorderStyle style);
    TEditCharCase CharCase() const { return m_charCase; }
    void setCharCase(TEditCharCase charCase);
    bool HideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = std::max(0, length); }
    bool OEMConvert() const { return m_oemConvert; }
    void setOEMConvert(bool on) { m_oemConvert = on; }
    QChar PasswordChar() const { return m_passwordChar; }
    void setPasswordChar(QChar c);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool on);
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);
    // What the control shows: the text, or one PasswordChar per character.
    QString shownText() const { return m_shownText; }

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
    // OnKeyUp: every key release.
    void keyUp(int key, Qt::KeyboardModifiers modifiers);
    // OnClick and OnDblClick.
    void clicked();
    void doubleClicked();
    // OnMouseDown, OnMouseMove, OnMouseUp; x and y in the control's pixels.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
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
    // Input (typed, pasted, composed) as CharCase and MaxLength leave it.
    QString adjustInput(const QString &input) const;
    // Puts adjusted input in place of the selection, masked when a
    // PasswordChar is set.
    void insertInput(const QString &input);
    QString cased(const QString &text) const;
    QString masked(const QString &plain) const;
    // Shows plainShown ('\n' line breaks) as the document, masked as set.
    void showPlain(const QString &plainShown);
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

    bool m_autoSelect = true;
    bool m_autoSize = true;
    TEditCharCase m_charCase = ecNormal;
    bool m_hideSelection = true;
    int m_maxLength = 0;
    bool m_oemConvert = false;
    QChar m_passwordChar;
    bool m_showHint = false;
    QString m_hint;

    QString m_text;       // the control's text, line breaks "\r\n"
    QString m_plainShown; // the text with '\n' line breaks, as the document holds it unmasked
    QString m_shownText;  // the document's plain text last seen
    bool m_settingText = false;
};
