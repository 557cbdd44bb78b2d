#pragma once

#include "reportengine/engine/Pipeline.h"
#include "reports/ReportDesignerComponent.h"

#include <QImage>
#include <QVariant>
#include <QWidget>
#include <memory>

namespace report {
class DataTextElement;
class PreviewWindow;
class Report;
} // namespace report

// The report host: never shown, it carries the report r1 with its built-in
// layout, the header pipeline Cabecalho (one record), the detail pipeline
// Detalhes (one record per results-table row) and the designer. Every value
// is read from the main window, the kept values, the results table and the
// open chart window at the moment the engine asks for it.
class TForm5 final : public QWidget
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    report::Report *r1() const { return m_r1.get(); }
    report::Pipeline &Cabecalho() { return m_cabecalho; }
    report::Pipeline &Detalhes() { return m_detalhes; }
    ReportDesignerComponent &ppDesigner1() { return m_ppDesigner1; }

    // The status texts of the layout loaded in r1, or nullptr when it has
    // none of that name.
    report::DataTextElement *ppDBText24() const;
    report::DataTextElement *ppDBText25() const;
    report::DataTextElement *ppDBText26() const;

    void FormCreate();
    // A text or a double; empty text for a name of no field.
    QVariant CabecalhoGetFieldValue(const QString &aFieldName);
    // For the current Detalhes record (record n is table row n+1); recolours
    // the record's status text as it answers a status field.
    QVariant DetalhesGetFieldValue(const QString &aFieldName);
    // The open chart window's picture for "$Gráfico Deformação", shared with
    // the window (no pixel copy); a null image otherwise.
    QImage DetalhesGetFieldAsPicture(const QString &aFieldName);
    void r1PreviewFormCreate(report::PreviewWindow &previewForm);

private:
    report::DataTextElement *statusText(int axis) const;

    report::Pipeline m_cabecalho;
    report::Pipeline m_detalhes;
    std::unique_ptr<report::Report> m_r1;
    ReportDesignerComponent m_ppDesigner1;
};

// The host of the report action that runs, while it exists.
extern TForm5 *Form5;
