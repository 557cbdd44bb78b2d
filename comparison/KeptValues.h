#pragma once

#include <QString>

// Values subsystem 1 keeps for the whole run.
struct KeptValues
{
    QString spreadsheetTemplatePath; // report template of the deformation spreadsheet
    QString chartTemplatePath;       // report template of the chart report
    QString companyName;             // line 2 of the suite settings file
    QString currentDeformationFile;  // last chosen in "Abrir" or "Salvar Como"; never cleared
    int toleranceDecimals = 0;       // 4 from the main window's creation on
};

KeptValues &kept();
