#include "reports/TForm3.h"

#include "ui_TForm3.h"

#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "controls/Translator.h"
#include "platform/gui/DialogKeys.h"
#include "platform/gui/ErrorReport.h"
#include "platform/gui/FileDialogSpec.h"

#include <QScreen>
#include <QStyle>

TForm3 *Form3 = nullptr;

TForm3::TForm3(std::function<void()> saveSettings, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TForm3>()), m_saveSettings(std::move(saveSettings))
{
    Form3 = this;
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // Centred on the screen, not over the main window.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    const QIcon folder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    m_ui->BitBtn1->setIcon(folder);
    m_ui->BitBtn2->setIcon(folder);

    // A fresh file dialog with every opening, shared by both buttons.
    m_od1 = new FileDialogSpec(FileDialogSpec::Open, QStringLiteral("od1"), this);
    m_od1->setFilter(QStringLiteral("Arquivos de Padrão de Relatório (*.rtm)|*.rtm"));

    errorreport::connectHandler(m_ui->BitBtn1, &QAbstractButton::clicked, this, &TForm3::BitBtn1Click);
    errorreport::connectHandler(m_ui->BitBtn2, &QAbstractButton::clicked, this, &TForm3::BitBtn2Click);
    errorreport::connectHandler(m_ui->Button1, &QAbstractButton::clicked, this, &TForm3::Button1Click);
    errorreport::connectHandler(m_ui->Button2, &QAbstractButton::clicked, this, &TForm3::Button2Click);
    // No button is the default or the cancel one: Return presses only the
    // focused button, Escape nothing.
    DialogKeys::install(this);

    new Translator(
        this, Dictionary::instance(),
        {QStringLiteral("Hint"), QStringLiteral("Caption"), QStringLiteral("Filter"), QStringLiteral("Title")});
    errorreport::guarded([this] { FormCreate(); });
}

TForm3::~TForm3()
{
    errorreport::guarded([this] { FormDestroy(); });
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::FormCreate()
{
    m_ui->Edit1->setText(kept().spreadsheetTemplatePath);
    m_ui->Edit2->setText(kept().chartTemplatePath);
}

void TForm3::FormDestroy()
{
    kept().spreadsheetTemplatePath = m_ui->Edit1->text();
    kept().chartTemplatePath = m_ui->Edit2->text();
}

void TForm3::BitBtn1Click()
{
    if (m_od1->execute(this))
        m_ui->Edit1->setText(m_od1->fileName());
}

void TForm3::BitBtn2Click()
{
    if (m_od1->execute(this))
        m_ui->Edit2->setText(m_od1->fileName());
}

void TForm3::Button1Click()
{
    // The paths shown here are handed over only when the dialog goes, so the
    // file gets the paths kept before it opened.
    m_saveSettings();
    close();
}

void TForm3::Button2Click() { close(); }
