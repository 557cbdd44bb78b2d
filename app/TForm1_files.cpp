/*
 * Opens and saves deformation files from the main window. Abrir2Click asks for a name, reads the
 * file's header into the eight fields and then its points into the table, under a LongWork that
 * holds the grid and shows progress. Salvar1Click and SalvarComo1Click both end in
 * SaveDeformationFile, which writes the fields and the table to the kept current file name. The
 * fields travel between window and file as a DeformationFileHeader in the order fieldsOf gives.
 */
#include "app/TForm1.h"

#include "app/LongWork.h"

#include "comparison/DeformationFileReader.h"
#include "comparison/DeformationFileWriter.h"
#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "controls/TAlignEdit.h"
#include "platform/gui/FileDialogSpec.h"

#include "ui_TForm1.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

const QString kDeformationExt = QStringLiteral("dff");

// Whether s is more than blanks and control characters (codes below 33), so
// that trimming would leave something.
bool hasVisibleText(const QString &s)
{
    // " \t" gives false and " a" gives true.
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() >= 33; });
}

DeformationFileHeader fieldsOf(const TForm1 &w)
{
    return {w.Edit1()->text(), w.Edit2()->text(), w.edit3()->text(), w.edit4()->text(),
            w.edit5()->text(), w.Edit6()->text(), w.Edit7()->text(), w.Edit8()->text()};
}

// Only the fields whose text differs are set, so a field that the file did
// not reach is left alone (and its change check does not run).
void setFields(TForm1 &w, const DeformationFileHeader &h)
{
    auto set = [](auto *edit, const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    set(w.Edit1(), h.referencePath);
    set(w.Edit2(), h.surveyPath);
    set(w.edit3(), h.toleranceX);
    set(w.edit4(), h.toleranceY);
    set(w.edit5(), h.toleranceZ);
    set(w.Edit6(), h.client);
    set(w.Edit7(), h.work);
    set(w.Edit8(), h.stretch);
}

} // namespace

void TForm1::SaveDeformationFile()
{
    // The LongWork lives until write returns or raises, and gives back the cursor and the grid
    // either way.
    LongWork work(m_ui->StatusBar1, m_ui->sg1);
    DeformationFileWriter::write(kept().currentDeformationFile, fieldsOf(*this), m_table, work.part(0, 1));
}

void TForm1::Abrir2Click()
{
    m_od2->setDefaultExt(kDeformationExt);
    m_od2->setFileMustExist(false);
    if (!m_od2->execute(this))
        return;
    kept().currentDeformationFile = m_od2->fileName();

    LongWork work(m_ui->StatusBar1, m_ui->sg1);
    DeformationFileReader file(kept().currentDeformationFile);
    // Starting from the current texts, a header field that the file does not reach keeps its
    // value.
    DeformationFileHeader fields = fieldsOf(*this);
    try {
        file.readHeader(fields);
    } catch (...) {
        // The fields read before the failure are still shown before the error goes on.
        setFields(*this, fields);
        throw;
    }
    setFields(*this, fields);
    file.readPoints(m_table, work.part(0, 1));
    file.close();

    // The chart button is enabled only when the survey path holds visible text.
    if (hasVisibleText(m_ui->Edit2->text()))
        m_ui->Button3->setEnabled(true);
    QString caption = TranslateText(QStringLiteral("Controle de Deformação Versão 1.0.0 - [%s]"));
    // Only the first "%s" is replaced by the path; a translation without one leaves the caption as
    // it is.
    const qsizetype at = caption.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        caption.replace(at, 2, kept().currentDeformationFile);
    setWindowTitle(caption);
}

void TForm1::Salvar1Click()
{
    if (!kept().currentDeformationFile.isEmpty())
        SaveDeformationFile();
    else
        m_ui->SalvarComo1->trigger();
}

void TForm1::SalvarComo1Click()
{
    m_sd1->setTitle(TranslateText(QStringLiteral("Salvar Como")));
    m_sd1->setDefaultExt(kDeformationExt);
    m_sd1->setOverwritePrompt(true);
    if (!m_sd1->execute(this))
        return;
    // The new name is kept even if the save then raises.
    kept().currentDeformationFile = m_sd1->fileName();
    SaveDeformationFile();
}
