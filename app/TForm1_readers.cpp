#include "app/TForm1.h"

#include "app/LongWork.h"

#include "ui_TForm1.h"

#include "comparison/CoordinateReader.h"
#include "comparison/PointPairing.h"
#include "platform/gui/FileDialogSpec.h"

// Reference reader: the chosen file's points become the table's rows.
void TForm1::Button1Click()
{
    if (!m_od1->execute(this))
        return;
    LongWork work(m_ui->StatusBar1, m_ui->sg1);
    m_table.ClearCellsFrom(ResultsTable::ColPoint, 1);
    m_ui->Button3->setEnabled(false);
    m_ui->Edit2->clear();
    m_ui->Edit1->setText(m_od1->fileName());
    readReferenceFile(m_table, m_ui->Edit1->text(), m_od1->filterIndex(), work.part(0, 1));
}

// Survey reader: pairs the chosen file's points with the rows by name, drops
// the rows left without a survey Y and grades the rest.
void TForm1::Button2Click()
{
    if (!m_od1->execute(this))
        return;
    LongWork work(m_ui->StatusBar1, m_ui->sg1);
    m_table.ClearCellsFrom(ResultsTable::ColX1, 1);
    m_ui->Edit2->setText(m_od1->fileName());
    // Reading and pairing take about two thirds of the time, grading the rest.
    readSurveyFile(m_table, m_ui->Edit2->text(), m_od1->filterIndex(), work.part(0, 0.65));
    m_ui->Button3->setEnabled(true);
    PointPairing::deleteRowsWithoutSurveyY(m_table);
    ComputeDeformation(work.part(0.65, 1));
}
