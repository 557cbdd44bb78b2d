/*
 * Builds the update history window: it loads the change log from the resources into the paged
 * editor, sets a fixed size, centres the window and wires the close button. It stores itself in
 * aLog, and its destructor clears aLog only when aLog still points at it.
 */
#include "dialogs/TaLog.h"

#include "ui_TaLog.h"

#include "dialogs/PagedTextEdit.h"
#include "platform/gui/DialogKeys.h"
#include "platform/gui/ErrorReport.h"

#include <QFile>
#include <QScreen>

TaLog *aLog = nullptr;

namespace {

QString changeLog()
{
    QFile file(QStringLiteral(":/forms/TaLog_historico.html"));
    // A missing or unreadable resource gives empty text, and the pages then stay blank.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TaLog::TaLog(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TaLog>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("aLog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(822, 550);
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    // US Letter, portrait, one inch above and below, nothing at the sides.
    m_ui->WPRichText1->setHtml(changeLog());
    // Called after setHtml because setting the content resets the document's margins.
    m_ui->WPRichText1->setPageFormat(12240, 15840, 1440, 1440);
    m_ui->WPRichText1->setReadOnly(false);

    errorreport::connectHandler(m_ui->Button1, &QPushButton::clicked, this, &TaLog::Button1Click);
    // "Fechar" is neither default nor cancel.
    DialogKeys::install(this);
    // Published only once the window is fully built.
    aLog = this;
}

TaLog::~TaLog()
{
    if (aLog == this)
        aLog = nullptr;
}

PagedTextEdit *TaLog::WPRichText1() const { return m_ui->WPRichText1; }

void TaLog::Button1Click() { close(); }
