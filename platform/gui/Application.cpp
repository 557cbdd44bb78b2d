/*
 * Sets up the application object so that each dispatched event runs inside the error report. It
 * also maps the fonts the windows were designed with to installed look-alikes, and swaps the
 * translations of Qt's own dialogs by language. installStandardDialogTranslations keeps the one
 * translator it installed in a function-level static, so each call first removes the previous one.
 */
#include "platform/gui/Application.h"

#include "platform/gui/ErrorReport.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

Application::Application(int &argc, char **argv) : QApplication(argc, argv) { installFontSubstitutions(); }

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    // Every event goes through guarded, so an exception from any handler becomes a report instead
    // of leaving notify. result then stays false for that event.
    errorreport::guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Small Fonts"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"),
                               {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
}

void installStandardDialogTranslations(int language)
{
    // Owns the translator currently installed. It lives for the rest of the program, so a later
    // call can remove it before another language, or none, takes its place.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // Only 0 and 1 have a translation. Any other value, such as 2, returns here with the previous
    // translator already removed.
    const char *locale = language == 0 ? "pt_BR" : language == 1 ? "es" : nullptr;
    if (!locale)
        return;
    auto translator = std::make_unique<QTranslator>();
    // The translator is kept only when both the load and the install succeed. Otherwise it is
    // destroyed at the end of the function, and the dialogs keep Qt's built-in texts.
    if (translator->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        installed = std::move(translator);
}
