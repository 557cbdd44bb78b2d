/*
 * Opens the engine's designer modally on a report with the component's caption and geometry,
 * centring it on the parent's screen, or on the primary one, when asked.
 */
#include "reports/ReportDesignerComponent.h"

#include "reportengine/designer/ReportDesigner.h"

#include <QGuiApplication>
#include <QScreen>

void ReportDesignerComponent::ShowModal(QWidget *parent)
{
    // A component without a report opens nothing.
    if (m_report)
        openReportDesigner(*m_report, *this, parent);
}

void openReportDesigner(report::Report &report, const ReportDesignerComponent &settings, QWidget *parent)
{
    report::ReportDesigner designer(parent);
    designer.setReport(&report);
    designer.setCaption(settings.Caption);
    designer.setGeometry(settings.Geometry);
    if (settings.CentredOnScreen) {
        if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
            // Keeps Geometry's size and moves only its centre onto the available area; without a
            // screen the plain Geometry stays.
            QRect centred = settings.Geometry;
            centred.moveCenter(screen->availableGeometry().center());
            designer.setGeometry(centred);
        }
    }
    designer.ShowModal();
}
