#include "reports/ReportDesignerComponent.h"

#include "platform/report/DataTextElement.h"
#include "platform/report/LabelElement.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PictureElement.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ShapeElement.h"
#include "platform/report/widgets/Report.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

void ReportDesignerComponent::ShowModal(QWidget *parent)
{
    if (m_report)
        openReportDesigner(*m_report, *this, parent);
}

namespace {

// The layout as the designer shows it: every band once, data texts showing
// their field names and pictures as empty frames, so no data is asked for.
report::ReportTemplate designView(const report::ReportTemplate &tpl)
{
    report::ReportTemplate view(tpl);
    for (report::Band *band : view.bands()) {
        band->setPipelineName(QString());
        for (int i = 0; i < band->elementCount(); ++i) {
            report::Element *e = band->elementAt(i);
            if (auto *text = dynamic_cast<report::DataTextElement *>(e)) {
                auto label = std::make_unique<report::LabelElement>();
                label->setName(text->name());
                label->setRectMm(text->rectMm());
                label->setFont(text->font());
                label->setColor(text->color());
                label->setAlignment(text->alignment());
                label->setText(text->fieldName());
                band->takeElement(i);
                band->insertElement(std::move(label), i);
            } else if (e->kind() == report::ElementKind::Picture) {
                auto frame = std::make_unique<report::ShapeElement>();
                frame->setName(e->name());
                frame->setRectMm(e->rectMm());
                frame->setPenWeightPt(0.5);
                frame->setPenColor(Qt::gray);
                band->takeElement(i);
                band->insertElement(std::move(frame), i);
            }
        }
    }
    return view;
}

} // namespace

// Shows the loaded layout read-only until the full designer is in place.
void openReportDesigner(report::Report &report, const ReportDesignerComponent &settings, QWidget *parent)
{
    QDialog window(parent);
    window.setObjectName(QStringLiteral("ppDesigner1"));
    window.setWindowTitle(settings.Caption);
    window.setWindowFlag(Qt::WindowMaximizeButtonHint);
    window.setGeometry(settings.Geometry);
    if (settings.CentredOnScreen) {
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect r = settings.Geometry;
            r.moveCenter(screen->availableGeometry().center());
            window.setGeometry(r);
        }
    }

    const report::PreparedReport page = report::ReportLayout::prepare(designView(report.reportTemplate()), {});
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("page"));
    picture->setPixmap(QPixmap::fromImage(report::PagePainter::render(page, 0, 96.0)));
    auto *scroll = new QScrollArea;
    scroll->setWidget(picture);
    scroll->setAlignment(Qt::AlignCenter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    window.exec();
}
