#pragma once

#include "chart/ChartDrawing.h"
#include "chart/ChartHost.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class Tvissec;
}
class ImageControl;
class QImage;
class QToolButton;
class ResultsTable;
class SpinEdit;
class Translator;

// The deformation chart window: modal and maximised, it draws the chart of
// the results table on its image at every show, paint, view click and scale
// change. Created for one opening and freed when it closes.
class Tvissec final : public QDialog, private ChartHost
{
    Q_OBJECT
public:
    // table is read (never written) at every redraw.
    explicit Tvissec(const ResultsTable &table, QWidget *parent = nullptr);
    ~Tvissec() override;

    // Components of the window definition, by their names.
    QToolButton *bxy() const;
    QToolButton *bxyz() const;
    SpinEdit *se1() const;
    ImageControl *Image() const;
    Ui::Tvissec *ui() const { return m_ui.get(); }

    // What "Imprimir Gráfico" runs, handed by whoever opens the window: the
    // chart report's preview over this window. It must never raise.
    void setChartReportPreview(std::function<void(QWidget *chartWindow)> preview)
    {
        m_chartReportPreview = std::move(preview);
    }

    // The chart picture as last drawn, the very object the window keeps.
    const QImage &picture() const;
    // The same picture, first redrawn as a paint would when anything it was
    // drawn from (size, view, scale, table) has changed since.
    const QImage &currentPicture();

    // Scale from the table's largest displacement; writing it redraws once
    // when it changes the scale's text.
    void InitVerticalScale();

    void DrawChart();
    void ClearCanvas()
    {
        m_pictureInputs.reset();
        m_chart.ClearCanvas();
    }
    void DrawAxes()
    {
        m_pictureInputs.reset();
        m_chart.DrawAxes();
    }
    void PlotSegment(QRgb Color, bool Marker, long double X1, long double Y1, long double X2, long double Y2)
    {
        m_pictureInputs.reset();
        m_chart.PlotSegment(Color, Marker, X1, Y1, X2, Y2);
    }

public Q_SLOTS:
    void FormShow();
    void FormPaint();
    void bdxyzClick();
    void se1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ChartHost
    const ResultsTable &chartTable() const override { return m_table; }
    int verticalScale() const override;
    bool xyDown() const override;
    bool xyzDown() const override;
    QSize imageSize() const override;
    QSize fitImage() override;
    Canvas &imageCanvas() override;

    // Keeps the tool bar at the top of Panel1 and the image below it.
    void alignPanels();
    // Fits the scale's caption between its left edge and the spin edit.
    void fitScaleCaption();
    // Everything a drawing of the chart reads that can change while the
    // window is open.
    struct DrawInputs
    {
        int scale = 0;
        bool xy = false;
        bool xyz = false;
        QSize image;
        quint64 tableRevision = 0;
        bool operator==(const DrawInputs &) const = default;
    };
    DrawInputs drawInputs() const;
    // A conversion error that stopped a drawing.
    struct DrawError
    {
        QString className;
        QString message;
    };
    // Reports a paint's drawing error, the first of this opening only.
    void reportPaintError(const DrawError &error);

    std::unique_ptr<Ui::Tvissec> m_ui;
    const ResultsTable &m_table;
    ChartDrawing m_chart{*this};
    Translator *m_translator = nullptr;
    std::function<void(QWidget *)> m_chartReportPreview;
    bool m_drawErrorReported = false;
    // The inputs of the picture's last drawing, and the error that stopped
    // it, if one did.
    std::optional<DrawInputs> m_pictureInputs;
    std::optional<DrawError> m_pictureError;
};

// The open chart window; null before the first opening and after each close.
extern Tvissec *vissec;

// The picture of the open chart window, or null when no chart window is open
// (the report field "$Gráfico Deformação" reads it).
const QImage *chartPicture();
