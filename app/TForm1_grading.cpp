/*
 * Grades the table against the three tolerance fields, and reformats each tolerance field when the
 * focus leaves it, using the kept decimal count that FormCreate sets to 4.
 */
#include "app/TForm1.h"

#include "ui_TForm1.h"

#include "comparison/FormatField.h"
#include "comparison/Grading.h"
#include "comparison/KeptValues.h"
#include "controls/TAlignEdit.h"

void TForm1::edit3Exit() { m_ui->edit3->setText(FormatField(m_ui->edit3->text(), 10, 0, kept().toleranceDecimals)); }

void TForm1::edit4Exit() { m_ui->edit4->setText(FormatField(m_ui->edit4->text(), 10, 0, kept().toleranceDecimals)); }

void TForm1::edit5Exit() { m_ui->edit5->setText(FormatField(m_ui->edit5->text(), 10, 0, kept().toleranceDecimals)); }

void TForm1::ComputeDeformation(const WorkProgress &progress)
{
    ::ComputeDeformation(m_table, m_ui->edit3->text(), m_ui->edit4->text(), m_ui->edit5->text(), progress);
}
