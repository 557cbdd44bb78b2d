#pragma once

#include <QApplication>

// The application object: an exception that escapes an event handler ends at
// the application-level error report instead of ending the program.
class Application final : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The fonts the windows were designed with ("MS Sans Serif", "Small Fonts",
// "Arial", "Arial Narrow") mapped to installed metric-compatible ones.
void installFontSubstitutions();

// The texts of Qt's own dialogs (file dialogs, message box buttons) in the
// dictionary's language: 0 Portuguese, 1 Spanish; English needs none. A
// missing translation file leaves them as they are.
void installStandardDialogTranslations(int language);
