/*
 * Exercises the report designer window end to end: mouse drags, key presses, property-panel edits,
 * toolbar and menu actions, saving and closing. Each test checks the template, the undo stack and
 * the modified flag. init copies the fixture planilha.rtm into a temporary folder, wires
 * DeformationPipelines into a Report, loads the copy and shows the designer; cleanup tears these
 * down in reverse order. The helper methods turn band millimetres into viewport pixels through the
 * scene's band items and the view transform, scrolling first, and rebuild the scene whenever an
 * edit has marked it dirty. ScriptedDialogs answers and records dialogs, and ErrorRecorder
 * collects reported errors.
 */
#include "TestSupport.h"

#include "reportengine/designer/BandItem.h"
#include "reportengine/designer/DesignAppearance.h"
#include "reportengine/designer/DesignDocument.h"
#include "reportengine/designer/DesignScene.h"
#include "reportengine/designer/DesignerView.h"
#include "reportengine/designer/ElementItem.h"
#include "reportengine/designer/PropertyPanel.h"
#include "reportengine/designer/ReportDesigner.h"
#include "reportengine/designer/TemplateEdits.h"
#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/Pipeline.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/TemplateWriter.h"
#include "reportengine/widgets/PreviewWindow.h"
#include "reportengine/widgets/Report.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>

using namespace report;

// Registered so these enums can serve as QTest data columns.
Q_DECLARE_METATYPE(report::ElementKind)
Q_DECLARE_METATYPE(report::BandKind)

namespace {

// The folder holding the fixture templates, fixed at build time.
const QString FixtureDir = QStringLiteral(REPORT_DESIGNER_DATA);

// The two pipelines of the deformation reports, answering fixed values.
struct DeformationPipelines
{
    // These names must match the pipeline names used in the fixture's elements for the designer
    // and preview to resolve them.
    Pipeline header{QStringLiteral("Cabecalho")};
    Pipeline detail{QStringLiteral("Detalhes")};
    // Counts every detail fetch, so the preview test can tell that these live pipelines were read.
    int detailRequests = 0;

    DeformationPipelines()
    {
        // The property panel lists fields from these declarations. The tolerances are declared
        // Double and the rest String.
        for (const char *f : {"$Empresa", "$Cliente", "$Obra", "$Trecho", "$Arquivo deformação",
                              "$Arquivo de Referência", "$Arquivo de Levantamento"})
            header.addField(QString::fromUtf8(f), FieldDataType::String);
        for (const char *f : {"$Tolerância X", "$Tolerância Y", "$Tolerância Z"})
            header.addField(QString::fromUtf8(f), FieldDataType::Double);
        header.setRecordCount(1);
        // Any header field other than "$Empresa" or a tolerance answers "Obra Norte".
        header.setOnGetFieldValue([](const QString &f) -> QVariant {
            if (f == QStringLiteral("$Empresa"))
                return QStringLiteral("Topografia Exemplo Ltda");
            return f.startsWith(QStringLiteral("$Tolerância")) ? QVariant(0.025)
                                                               : QVariant(QStringLiteral("Obra Norte"));
        });
        detail.addField(QStringLiteral("$Ponto"), FieldDataType::String);
        for (const char *f : {"$X Projeto", "$Y Projeto", "$Z Projeto"})
            detail.addField(QString::fromUtf8(f), FieldDataType::Double);
        detail.addField(QStringLiteral("$Descrição Projeto"), FieldDataType::String);
        for (const char *f : {"$X Levantamento", "$Y Levantamento", "$Z Levantamento"})
            detail.addField(QString::fromUtf8(f), FieldDataType::Double);
        detail.addField(QStringLiteral("$Descrição Levantamento"), FieldDataType::String);
        for (const char *f : {"$DX", "$DY", "$DZ"})
            detail.addField(QString::fromUtf8(f), FieldDataType::Double);
        for (const char *f : {"$Situação X", "$Situação Y", "$Situação Z"})
            detail.addField(QString::fromUtf8(f), FieldDataType::String);
        // A Graphic field: the panel's field list leaves it out, and the picture tool binds to it.
        detail.addField(QStringLiteral("$Gráfico Deformação"), FieldDataType::Graphic);
        detail.setRecordCount(3);
        // Values follow the current record: record 0 gives "P1" and 1000.5, and record 2 gives
        // "P3" and 1002.5.
        detail.setOnGetFieldValue([this](const QString &f) -> QVariant {
            ++detailRequests;
            if (f == QStringLiteral("$Ponto"))
                return QStringLiteral("P%1").arg(detail.currentIndex() + 1);
            return f.startsWith(QStringLiteral("$Situação")) ? QVariant(QStringLiteral("OK"))
                                                             : QVariant(1000.5 + detail.currentIndex());
        });
    }
};

// Reads a file and writes it back as JSON, so a saved file can be compared with the in-memory
// template in the same form.
QString fileJson(const QString &path)
{
    return QString::fromUtf8(TemplateWriter::toJson(TemplateReader::readFile(path)));
}

} // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSuiteFolder> m_suite;
    // Must outlive m_report, which is given the addresses of its two pipelines.
    std::unique_ptr<DeformationPipelines> m_pipes;
    std::unique_ptr<Report> m_report;
    std::unique_ptr<ReportDesigner> m_designer;
    // Path of the writable copy of the fixture that each test edits and saves.
    QString m_file;

    // Designer edits replace bands, so callers look bands and elements up again after each edit
    // rather than keeping pointers.
    ReportTemplate &tpl() { return m_report->reportTemplate(); }
    DesignScene &scene() { return m_designer->scene(); }
    DesignerView &view() { return m_designer->view(); }
    QWidget *viewport() { return view().viewport(); }
    // Dereferences the lookup, so the name must exist.
    QRectF rectOf(const QString &name) { return tpl().findElement(name)->rectMm(); }

    // The viewport point of a point given in a band's millimetres, scrolled
    // into sight first. Take one point at a time: a scroll for the second
    // one moves the first.
    QPoint at(BandKind band, QPointF mm)
    {
        // Rebuilt first so the band items match the template after the latest edit.
        scene().rebuildIfDirty();
        const QPointF scenePos = scene().bandItem(band)->mapToScene(mm);
        view().ensureVisible(QRectF(scenePos, QSizeF(1, 1)), 4, 4);
        return view().mapFromScene(scenePos);
    }
    // A drag between two band points, both in sight.
    void dragMm(BandKind fromBand, QPointF fromMm, BandKind toBand, QPointF toMm)
    {
        scene().rebuildIfDirty();
        // Both ends are mapped before a single ensureVisible over their rectangle, so one scroll
        // keeps both in sight, which at() alone cannot promise.
        const QPointF a = scene().bandItem(fromBand)->mapToScene(fromMm);
        const QPointF b = scene().bandItem(toBand)->mapToScene(toMm);
        view().ensureVisible(QRectF(a, b).normalized(), 4, 4);
        drag(view().mapFromScene(a), view().mapFromScene(b));
    }
    // Looks up the owning band so the element's band-relative centre maps through the right band
    // item.
    QPoint centreOf(const QString &name)
    {
        const Band *band = tpl().bandOf(tpl().findElement(name));
        return at(band->kind(), rectOf(name).center());
    }
    // Press, four equal moves and release: a 100 px drag moves through 25, 50, 75 and 100 px,
    // enough motion for the view to treat it as a drag. processEvents lets the resulting updates
    // land before the caller checks.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(viewport(), from + (to - from) * step / 4);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, to);
        QCoreApplication::processEvents();
    }
    // Scene units are millimetres, so the horizontal scale is pixels per mm. mmToPixels uses it
    // for both axes.
    double pixelsPerMm() { return view().transform().m11(); }
    // Converts a distance of travel, not a position, so it is added to a viewport point.
    QPoint mmToPixels(QPointF mm) { return QPointF(mm * pixelsPerMm()).toPoint(); }
    void select(const QStringList &names)
    {
        // Rebuilt first so items exist for every name being selected.
        scene().rebuildIfDirty();
        scene().selectNames(names);
    }

private Q_SLOTS:
    void init()
    {
        m_suite = std::make_unique<TempSuiteFolder>();
        m_file = m_suite->file(QStringLiteral("planilha.rtm"));
        // Tests save into the copy, so the fixture itself never changes.
        QVERIFY(QFile::copy(FixtureDir + QStringLiteral("/planilha.rtm"), m_file));
        // The copy is made owner read-write so saves to it can succeed.
        QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
        m_pipes = std::make_unique<DeformationPipelines>();
        m_report = std::make_unique<Report>();
        // Pipelines are added before the template loads and before the designer is given the
        // report.
        m_report->addPipeline(&m_pipes->header);
        m_report->addPipeline(&m_pipes->detail);
        tpl().setFileName(m_file);
        tpl().loadFromFile();
        m_designer = std::make_unique<ReportDesigner>();
        m_designer->setReport(m_report.get());
        // The caption is checked later as the title of the close prompt and of the window.
        m_designer->setCaption(QStringLiteral("Sistema Tarvelo"));
        m_designer->resize(1200, 760);
        m_designer->show();
        // Waits for exposure so viewport mapping and geometry are real before any input is sent.
        QVERIFY(QTest::qWaitForWindowExposed(m_designer.get()));
        // Key clicks go to the view, so it takes focus.
        view().setFocus();
    }
    void cleanup()
    {
        // The designer goes first as it works on the report, and the report goes before the
        // pipelines it was given.
        m_designer.reset();
        m_report.reset();
        m_pipes.reset();
        m_suite.reset();
    }

    void showsEveryBandAndElement()
    {
        for (BandKind kind : {BandKind::Header, BandKind::Detail, BandKind::Footer})
            QVERIFY(scene().bandItem(kind));
        QVERIFY(!scene().bandItem(BandKind::Title));
        int elements = 0;
        for (Band *band : tpl().bands())
            for (const auto &e : band->elements()) {
                ++elements;
                ElementItem *item = scene().elementItem(e->name());
                QVERIFY2(item, qPrintable(e->name()));
                QCOMPARE(item->rectInBand(), e->rectMm());
            }
        // The fixture holds 58 elements, and each must have an item with the same rectangle.
        QCOMPARE(elements, 58);
        // Bands stack from the top margin, each followed by its bar.
        QCOMPARE(scene().bandItem(BandKind::Header)->scenePos(), QPointF(6.35, 6.35));
        // The detail band starts below the top margin, the 60.325 mm header and one bar.
        QCOMPARE(scene().bandItem(BandKind::Detail)->scenePos().y(), 6.35 + 60.325 + DesignScene::BarHeightMm);
        QVERIFY(!m_designer->document().isModified());
    }

    void editsOnTheTemplateItself()
    {
        // Works on a copy, so the designer's template and undo history stay untouched.
        ReportTemplate t = tpl();
        // Unknown names are skipped; sizes never go below zero.
        TemplateEdits::deleteElements(t, {QStringLiteral("nope")});
        TemplateEdits::setElementRect(t, QStringLiteral("ppLabel1"), QRectF(5, 6, -3, -1));
        QCOMPARE(t.findElement(QStringLiteral("ppLabel1"))->rectMm(), QRectF(5, 6, 0, 0));
        TemplateEdits::setBandHeight(t, BandKind::Footer, -4);
        QCOMPARE(t.band(BandKind::Footer)->heightMm(), 0.0);
        // Copies of a band the target lacks go to the band asked for.
        const auto copies = TemplateEdits::copyElements(t, {QStringLiteral("ppLabel25")});
        t.removeBand(BandKind::Footer);
        const QStringList added = TemplateEdits::pasteElements(t, copies, BandKind::Detail, {1, 1});
        QCOMPARE(added, QStringList{"ppLabel25"});
        QCOMPARE(t.bandOf(t.findElement(added.front()))->kind(), BandKind::Detail);
        // A moved line keeps its direction.
        TemplateEdits::moveElement(t, QStringLiteral("ppLine1"), BandKind::Detail, {10, 2});
        QCOMPARE(static_cast<LineElement *>(t.findElement(QStringLiteral("ppLine1")))->lineMm(),
                 QLineF(10, 2, 294.3, 2));
        QCOMPARE(t.band(BandKind::Detail)->elements().back()->name(), QStringLiteral("ppLine1"));
    }

    void designTimeLook_data()
    {
        // Each row gives an element, the text shown for it at design time, and whether a dashed
        // outline is drawn around it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("data text shows its field") << "ppDBText12" << QString::fromUtf8("$X Projeto") << true;
        QTest::newRow("label shows its text") << "lblTitle" << QString::fromUtf8("PLANILHA DE DEFORMAÇÃO") << true;
        QTest::newRow("page wording") << "ppSystemVariable2" << QString::fromUtf8("Página N de M") << true;
        QTest::newRow("print date") << "ppSystemVariable1"
                                    << "dd/MM/yyyy" << true;
        QTest::newRow("line draws itself") << "ppLine1" << QString() << false;
        QTest::newRow("shape without outline") << "ppShape1" << QString() << true;
    }
    void designTimeLook()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, outlined);
        const Element &e = *tpl().findElement(name);
        QCOMPARE(DesignAppearance::placeholderText(e), shown);
        QCOMPARE(DesignAppearance::needsOutline(e), outlined);
        const PreparedPage look = DesignAppearance::primitives(e);
        QVERIFY(!look.primitives.empty());
        // When there is placeholder text, it is carried by the last primitive drawn.
        if (!shown.isEmpty())
            QCOMPARE(look.primitives.back().text, shown);
    }

    void dragMovesAndSnapsToGrid()
    {
        // ppLabel1 ("Cliente:") stands at 2, 19 mm; 10.3 and 2.2 mm of mouse
        // travel land it on the 1 mm grid.
        const QPoint from = centreOf(QStringLiteral("ppLabel1"));
        // 2 + 10.3 = 12.3 and 19 + 2.2 = 21.2 snap to 12 and 21, while the 18 × 4 size is kept.
        drag(from, from + mmToPixels({10.3, 2.2}));
        QCOMPARE(rectOf(QStringLiteral("ppLabel1")), QRectF(12, 21, 18, 4));
        // A whole drag is one undo step.
        QCOMPARE(m_designer->document().undoStack()->count(), 1);
        QVERIFY(m_designer->document().isModified());
        m_designer->undo();
        QCOMPARE(rectOf(QStringLiteral("ppLabel1")), QRectF(2, 19, 18, 4));
    }

    void dragIntoAnotherBandMovesTheElement()
    {
        const QPointF centre = rectOf(QStringLiteral("ppLabel25")).center();
        // Dropped at 2 mm inside the 3.969 mm detail band.
        dragMm(BandKind::Footer, centre, BandKind::Detail, QPointF(centre.x(), 2));
        QCOMPARE(tpl().bandOf(tpl().findElement(QStringLiteral("ppLabel25")))->kind(), BandKind::Detail);
        const QRectF r = rectOf(QStringLiteral("ppLabel25"));
        // Only the range is checked, since the drop point is not exact after snapping.
        QVERIFY2(r.top() >= 0 && r.top() <= 3.969, qPrintable(QString::number(r.top())));
        m_designer->undo();
        QCOMPARE(tpl().bandOf(tpl().findElement(QStringLiteral("ppLabel25")))->kind(), BandKind::Footer);
    }

    void keysMoveAndResize_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QRectF>("expected");
        // The fixture's ppLabel1. Arrows move it 1 mm, Ctrl moves it 0.1 mm, and Shift resizes
        // from the right or bottom edge.
        const QRectF start(2, 19, 18, 4);
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << start.translated(1, 0);
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << start.translated(-1, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << start.translated(0, -1);
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << start.translated(0, 1);
        QTest::newRow("ctrl fine step") << int(Qt::Key_Right) << int(Qt::ControlModifier) << start.translated(0.1, 0);
        QTest::newRow("shift widens") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << start.adjusted(0, 0, 1, 0);
        QTest::newRow("shift shortens") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << start.adjusted(0, 0, 0, -1);
    }
    void keysMoveAndResize()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QRectF, expected);
        select({QStringLiteral("ppLabel1")});
        QTest::keyClick(&view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QRectF r = rectOf(QStringLiteral("ppLabel1"));
        // Compared with a tolerance because results such as 2 + 0.1 are not exact in binary.
        QVERIFY2(std::abs(r.x() - expected.x()) < 1e-9 && std::abs(r.y() - expected.y()) < 1e-9
                     && std::abs(r.width() - expected.width()) < 1e-9
                     && std::abs(r.height() - expected.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        // Nothing selected: keys change nothing.
        select({});
        QTest::keyClick(&view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Still one step: the key press with nothing selected pushed no edit.
        QCOMPARE(m_designer->document().undoStack()->count(), 1);
    }

    void handleResizes()
    {
        // The bottom-right handle sits at 284.3, 16 (top 11 + height 5). Dragging it by -84.3, +2
        // mm gives 200 × 7.
        select({QStringLiteral("lblTitle")}); // 0, 11, 284.3 x 5
        const QPoint corner = at(BandKind::Header, QPointF(284.3, 16));
        drag(corner, corner - mmToPixels({84.3, -2.0}));
        QCOMPARE(rectOf(QStringLiteral("lblTitle")), QRectF(0, 11, 200, 7));

        // The left edge moves the box's left side and keeps its right side.
        scene().rebuildIfDirty();
        // The left handle at mid-height 14.5 (11 + 7 / 2). A 20 mm drag gives left 20 and width
        // 200 - 20 = 180.
        const QPoint left = at(BandKind::Header, QPointF(0, 14.5));
        drag(left, left + mmToPixels({20.0, 0.0}));
        QCOMPARE(rectOf(QStringLiteral("lblTitle")), QRectF(20, 11, 180, 7));
    }

    void lineEndsMoveOnTheirOwn()
    {
        // Only the end point is dragged: 284.3 - 34.3 = 250 and 44 + 6 = 50, while the start stays
        // at 0, 44.
        select({QStringLiteral("ppLine2")}); // 0,44 -> 284.3,44
        const QPoint end = at(BandKind::Header, QPointF(284.3, 44));
        drag(end, end - mmToPixels({34.3, -6.0}));
        const auto *line = static_cast<LineElement *>(tpl().findElement(QStringLiteral("ppLine2")));
        QCOMPARE(line->lineMm(), QLineF(0, 44, 250, 50));
    }

    void barDragSetsBandHeight()
    {
        // Grabs the bar under the header at its middle. 60.325 + 10 mm ends at 70, so the height
        // lands on whole millimetres.
        const QPoint bar = at(BandKind::Header, QPointF(100, 60.325 + DesignScene::BarHeightMm / 2));
        drag(bar, bar + mmToPixels({0, 10.0}));
        QCOMPARE(tpl().band(BandKind::Header)->heightMm(), 70.0);
        QCOMPARE(m_designer->document().undoStack()->count(), 1);
        // The bands below follow.
        scene().rebuildIfDirty();
        QCOMPARE(scene().bandItem(BandKind::Detail)->scenePos().y(), 6.35 + 70.0 + DesignScene::BarHeightMm);
        m_designer->undo();
        QCOMPARE(tpl().band(BandKind::Header)->heightMm(), 60.325);
    }

    void rubberBandAndShiftSelect()
    {
        // A band around the three left-hand captions of the header.
        dragMm(BandKind::Header, {1, 18.5}, BandKind::Header, {19, 33.5});
        QCOMPARE(scene().selectedNames(), QStringList({"ppLabel1", "ppLabel2", "ppLabel3"}));
        // Shift+click takes one out and puts another in.
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(QStringLiteral("ppLabel2")));
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(QStringLiteral("ppDBText2")));
        QCOMPARE(scene().selectedNames(), QStringList({"ppLabel1", "ppDBText2", "ppLabel3"}));
        // Dragging one drags the whole selection.
        drag(centreOf(QStringLiteral("ppLabel1")), centreOf(QStringLiteral("ppLabel1")) + mmToPixels({0, 3.0}));
        QCOMPARE(rectOf(QStringLiteral("ppLabel3")).top(), 32.0);
        QCOMPARE(rectOf(QStringLiteral("ppDBText2")).top(), 22.0);
        QCOMPARE(m_designer->document().undoStack()->count(), 1);
        // A click on the empty band clears the selection.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(BandKind::Header, {250, 42}));
        QVERIFY(scene().selectedNames().isEmpty());
    }

    void toolAddsEachKind_data()
    {
        // Each row names a tool action, the expected kind and band, the next free element name,
        // and the data binding the new element should get.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<ElementKind>("kind");
        QTest::addColumn<BandKind>("band");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pipeline");
        QTest::addColumn<QString>("field");
        QTest::newRow("label") << "toolLabel" << ElementKind::Label << BandKind::Footer << "ppLabel1"
                               << ""
                               << "";
        // A data text takes the first declared field of the band's own pipeline: $Ponto in the
        // detail band and $Empresa in the header.
        QTest::newRow("data text in detail")
            << "toolDataText" << ElementKind::DataText << BandKind::Detail << "ppDBText23"
            << "Detalhes"
            << "$Ponto";
        QTest::newRow("data text in header")
            << "toolDataText" << ElementKind::DataText << BandKind::Header << "ppDBText23"
            << "Cabecalho"
            << "$Empresa";
        QTest::newRow("system variable") << "toolSystemVariable" << ElementKind::SystemVariable << BandKind::Footer
                                         << "ppSystemVariable3"
                                         << ""
                                         << "";
        QTest::newRow("line") << "toolLine" << ElementKind::Line << BandKind::Header << "ppLine5"
                              << ""
                              << "";
        QTest::newRow("shape") << "toolShape" << ElementKind::Shape << BandKind::Footer << "ppShape2"
                               << ""
                               << "";
        QTest::newRow("picture") << "toolPicture" << ElementKind::Picture << BandKind::Detail << "ppDBImage1"
                                 << "Detalhes" << QString::fromUtf8("$Gráfico Deformação");
        // A picture binds to Detalhes and its Graphic field even when it is placed outside the
        // detail band.
        QTest::newRow("picture outside the detail")
            << "toolPicture" << ElementKind::Picture << BandKind::Footer << "ppDBImage1"
            << "Detalhes" << QString::fromUtf8("$Gráfico Deformação");
    }
    void toolAddsEachKind()
    {
        QFETCH(QString, tool);
        QFETCH(ElementKind, kind);
        QFETCH(BandKind, band);
        QFETCH(QString, name);
        QFETCH(QString, pipeline);
        QFETCH(QString, field);
        // Free the first names of the kinds that the fixture holds.
        if (kind == ElementKind::Label) {
            // Deleting ppLabel1 makes it the next free label name.
            select({QStringLiteral("ppLabel1")});
            m_designer->deleteSelection();
            QVERIFY(!tpl().findElement(QStringLiteral("ppLabel1")));
        }
        const int before = tpl().band(band)->elementCount();
        m_designer->findChild<QAction *>(tool)->trigger();
        QVERIFY(scene().tool().has_value());
        // A click at 150.2, 1.1 mm places the element at 150, 1 after snapping. The tool then
        // resets to selection after this single placement.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(band, {150.2, 1.1}));
        QVERIFY(!scene().tool().has_value());
        QVERIFY(m_designer->findChild<QAction *>(QStringLiteral("toolSelect"))->isChecked());

        QCOMPARE(tpl().band(band)->elementCount(), before + 1);
        const Element *e = tpl().band(band)->elements().back().get();
        QCOMPARE(e->kind(), kind);
        QCOMPARE(e->name(), name);
        QCOMPARE(e->rectMm().topLeft(), QPointF(150, 1));
        QCOMPARE(scene().selectedNames(), QStringList{name});
        if (auto *d = dynamic_cast<const DataTextElement *>(e)) {
            QCOMPARE(d->pipelineName(), pipeline);
            QCOMPARE(d->fieldName(), field);
        }
        if (auto *p = dynamic_cast<const PictureElement *>(e)) {
            QCOMPARE(p->pipelineName(), pipeline);
            QCOMPARE(p->fieldName(), field);
        }
        // Delete it again with the Delete key, then undo the delete.
        QTest::keyClick(&view(), Qt::Key_Delete);
        QVERIFY(!tpl().findElement(name));
        m_designer->undo();
        QVERIFY(tpl().findElement(name));
    }

    void copyPasteMakesRenamedCopies()
    {
        select({QStringLiteral("ppLabel1"), QStringLiteral("ppDBText2")});
        // Paste lands in the same band, offset by 2 mm each way, under fresh names.
        QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&view(), Qt::Key_V, Qt::ControlModifier);
        const QStringList pasted = scene().selectedNames();
        QCOMPARE(pasted.size(), 2);
        QVERIFY(!pasted.contains(QStringLiteral("ppLabel1")) && !pasted.contains(QStringLiteral("ppDBText2")));
        for (const QString &name : pasted) {
            const Element *copy = tpl().findElement(name);
            QCOMPARE(tpl().bandOf(copy)->kind(), BandKind::Header);
            const QString original =
                copy->kind() == ElementKind::Label ? QStringLiteral("ppLabel1") : QStringLiteral("ppDBText2");
            QCOMPARE(copy->rectMm(), rectOf(original).translated(2, 2));
        }
        // The last pasted name is taken to be the data text, per the order the paste selects them.
        const auto *copiedText = dynamic_cast<const DataTextElement *>(tpl().findElement(pasted.back()));
        QVERIFY(copiedText);
        QCOMPARE(copiedText->fieldName(), QStringLiteral("$Cliente"));
        // A second paste steps further, and one undo takes one paste away.
        m_designer->paste();
        QCOMPARE(scene().selectedNames().size(), 2);
        m_designer->undo();
        QVERIFY(tpl().findElement(pasted.front()));
        // Still two, because QUndoStack keeps an undone command in count() until a new edit is
        // pushed.
        QCOMPARE(m_designer->document().undoStack()->count(), 2);
    }

    void stackingOrder()
    {
        // Every edit replaces the bands: look them up afresh.
        auto header = [this] { return tpl().band(BandKind::Header); };
        QCOMPARE(header()->elementAt(0)->name(), QStringLiteral("ppShape1"));
        select({QStringLiteral("ppShape1")});
        // Bringing to front moves the element to the end of its band's list.
        m_designer->bringToFront();
        QCOMPARE(header()->elements().back()->name(), QStringLiteral("ppShape1"));
        select({QStringLiteral("ppLine2"), QStringLiteral("ppLine1")});
        m_designer->sendToBack();
        QCOMPARE(header()->elementAt(0)->name(), QStringLiteral("ppLine1"));
        QCOMPARE(header()->elementAt(1)->name(), QStringLiteral("ppLine2"));
        scene().rebuildIfDirty();
        // Item z values follow list position, so the first element sits at 0.
        QCOMPARE(scene().elementItem(QStringLiteral("ppLine1"))->zValue(), 0.0);
    }

    void undoAndRedoEveryEdit()
    {
        const QByteArray original = TemplateWriter::toJson(tpl());
        select({QStringLiteral("ppLabel1")});
        QTest::keyClick(&view(), Qt::Key_Right);
        // The element added here becomes the selection that deleteSelection removes, giving five
        // steps in all: move, add, delete, band height and bring to front.
        m_designer->scene().addElement(ElementKind::Shape, BandKind::Footer, {10, 10});
        m_designer->deleteSelection();
        scene().commitBandHeight(BandKind::Detail, 5);
        select({QStringLiteral("ppDBText12")});
        m_designer->bringToFront();
        const QByteArray edited = TemplateWriter::toJson(tpl());
        QCOMPARE(m_designer->document().undoStack()->count(), 5);
        for (int i = 0; i < 5; ++i)
            m_designer->undo();
        QCOMPARE(TemplateWriter::toJson(tpl()), original);
        // Undoing back to the loaded state clears the modified flag.
        QVERIFY(!m_designer->document().isModified());
        for (int i = 0; i < 5; ++i)
            m_designer->redo();
        QCOMPARE(TemplateWriter::toJson(tpl()), edited);
        // The scene follows.
        scene().rebuildIfDirty();
        QCOMPARE(scene().bandItem(BandKind::Detail)->heightMm(), 5.0);
        // The menu's undo is enabled and named after the step.
        auto *undo = m_designer->findChild<QAction *>(QStringLiteral("actionUndo"));
        QVERIFY(undo->isEnabled());
        // The undo action's text carries the wording of the bring-to-front step.
        QVERIFY(undo->text().contains(QStringLiteral("Trazer para a frente")));
    }

    void panelChangesFieldAndFormat()
    {
        select({QStringLiteral("ppDBText20")}); // the $DX column
        PropertyPanel &panel = m_designer->propertyPanel();
        auto *field = panel.findChild<QComboBox *>(QStringLiteral("field"));
        auto *format = panel.findChild<QComboBox *>(QStringLiteral("displayFormat"));
        QVERIFY(field->isVisible());
        QCOMPARE(field->currentText(), QStringLiteral("$DX"));
        // The declared fields of the element's pipeline, pictures left out.
        QVERIFY(field->findText(QStringLiteral("$Situação Z")) > 0);
        QCOMPARE(field->findText(QString::fromUtf8("$Gráfico Deformação")), -1);
        QCOMPARE(field->findText(QStringLiteral("$Empresa")), -1);

        // Changing the field and then the format makes two undo steps.
        field->setCurrentIndex(field->findText(QStringLiteral("$DY")));
        format->setFocus();
        format->lineEdit()->selectAll();
        QTest::keyClicks(format->lineEdit(), QStringLiteral("#,0.0000"));
        QTest::keyClick(format->lineEdit(), Qt::Key_Return);
        auto *text = static_cast<DataTextElement *>(tpl().findElement(QStringLiteral("ppDBText20")));
        QCOMPARE(text->fieldName(), QStringLiteral("$DY"));
        QCOMPARE(text->displayFormat(), QStringLiteral("#,0.0000"));
        QCOMPARE(m_designer->document().undoStack()->count(), 2);
        // The page shows the new field name.
        QCoreApplication::processEvents();
        QCOMPARE(DesignAppearance::placeholderText(*text), QStringLiteral("$DY"));

        // Another pipeline lists its own fields.
        auto *pipeline = panel.findChild<QComboBox *>(QStringLiteral("pipeline"));
        // Choosing another pipeline refills the field list with that pipeline's fields.
        pipeline->setCurrentIndex(pipeline->findText(QStringLiteral("Cabecalho")));
        QCoreApplication::processEvents();
        QVERIFY(field->findText(QStringLiteral("$Empresa")) > 0);

        // After two undos the format is back to its stored 0.00000 while the field stays $DY, so
        // the pipeline switch took one of the two steps.
        m_designer->undo();
        m_designer->undo();
        QCoreApplication::processEvents();
        QCOMPARE(format->currentText(), QStringLiteral("0.00000"));
        text = static_cast<DataTextElement *>(tpl().findElement(QStringLiteral("ppDBText20")));
        QCOMPARE(text->fieldName(), QStringLiteral("$DY"));
    }

    void panelEditsGeometryAndKeepsNamesUnique()
    {
        // Records the warning that a duplicate name raises.
        ScriptedDialogs dialogs;
        select({QStringLiteral("ppLabel1")});
        PropertyPanel &panel = m_designer->propertyPanel();
        auto *width = panel.findChild<QDoubleSpinBox *>(QStringLiteral("width"));
        // Leaving an editor untouched is no edit, and three decimals shown do
        // not round a stored place.
        select({QStringLiteral("ppDBText12")});
        panel.findChild<QDoubleSpinBox *>(QStringLiteral("height"))->editingFinished();
        QCOMPARE(m_designer->document().undoStack()->count(), 0);
        QVERIFY(!m_designer->document().isModified());
        select({QStringLiteral("ppLabel1")});
        width->setValue(30.5);
        // setValue does not fire editingFinished, so it is emitted by hand as leaving the editor
        // would.
        Q_EMIT width->editingFinished();
        QCOMPARE(rectOf(QStringLiteral("ppLabel1")), QRectF(2, 19, 30.5, 4));

        auto *name = panel.findChild<QLineEdit *>(QStringLiteral("name"));
        name->setText(QStringLiteral("ppLabel2"));
        Q_EMIT name->editingFinished();
        // A name already in use is refused with one message, and the editor shows the old name
        // again.
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(tpl().findElement(QStringLiteral("ppLabel1")));
        QCOMPARE(name->text(), QStringLiteral("ppLabel1"));

        name->setText(QStringLiteral("lblCliente"));
        Q_EMIT name->editingFinished();
        QVERIFY(tpl().findElement(QStringLiteral("lblCliente")));
        // After a rename, the selection follows the element under its new name.
        QCOMPARE(scene().selectedNames(), QStringList{"lblCliente"});
    }

    void panelWithoutSelectionEditsThePage()
    {
        select({});
        PropertyPanel &panel = m_designer->propertyPanel();
        auto *orientation = panel.findChild<QComboBox *>(QStringLiteral("orientation"));
        QVERIFY(orientation->isVisible());
        // Index 1 is landscape, as the fixture's page is, and index 0 is portrait.
        QCOMPARE(orientation->currentIndex(), 1);
        orientation->setCurrentIndex(0);
        QCOMPARE(tpl().pageSetup().orientation, QPageLayout::Portrait);
        auto *detailHeight =
            panel.findChild<QDoubleSpinBox *>(QStringLiteral("bandHeight%1").arg(int(BandKind::Detail)));
        QCOMPARE(detailHeight->value(), 3.969);
        detailHeight->setValue(4.5);
        Q_EMIT detailHeight->editingFinished();
        QCOMPARE(tpl().band(BandKind::Detail)->heightMm(), 4.5);
        // The template has no title band, so its height box is hidden.
        QVERIFY(
            !panel.findChild<QDoubleSpinBox *>(QStringLiteral("bandHeight%1").arg(int(BandKind::Title)))->isVisible());
    }

    void saveReloadCompare()
    {
        select({QStringLiteral("ppLabel1")});
        // Moves ppLabel1 from 19 to 20 mm before the save.
        QTest::keyClick(&view(), Qt::Key_Down);
        m_designer->scene().addElement(ElementKind::Picture, BandKind::Detail, {0, 0});
        QVERIFY(m_designer->document().isModified());
        QTest::keyClick(m_designer.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!m_designer->document().isModified());
        // The saved file reads back to the same JSON as the template in memory.
        QCOMPARE(fileJson(m_file), QString::fromUtf8(TemplateWriter::toJson(tpl())));
        QCOMPARE(rectOf(QStringLiteral("ppLabel1")).top(), 20.0);
        // Undoing past the save is a change again.
        m_designer->undo();
        QVERIFY(m_designer->document().isModified());
    }

    void saveAsWritesTheChosenFile()
    {
        ScriptedDialogs dialogs;
        const QString other = m_suite->file(QStringLiteral("minha planilha"));
        // The answer has no extension, and the designer adds ".rtm".
        dialogs.fileAnswers.push_back({true, other});
        scene().commitBandHeight(BandKind::Footer, 20);
        QVERIFY(m_designer->saveAs());
        QCOMPARE(dialogs.fileRequests.size(), 1);
        // The dialog is offered the current file and asks before overwriting.
        QCOMPARE(dialogs.fileRequests[0].fileName, m_file);
        QVERIFY(dialogs.fileRequests[0].overwritePrompt);
        QCOMPARE(tpl().fileName(), other + QStringLiteral(".rtm"));
        QCOMPARE(TemplateReader::readFile(other + QStringLiteral(".rtm")).band(BandKind::Footer)->heightMm(), 20.0);
        // The original file is untouched.
        QCOMPARE(TemplateReader::readFile(m_file).band(BandKind::Footer)->heightMm(), 17.463);

        // A cancelled Save As writes nothing and keeps the file name.
        dialogs.fileAnswers.push_back({false, {}});
        // A cancelled dialog returns false.
        QVERIFY(!m_designer->saveAs());
        QCOMPARE(tpl().fileName(), other + QStringLiteral(".rtm"));
    }

    void saveFailureIsReportedAndKeepsChanges()
    {
        ErrorRecorder errors;
        // The folder does not exist, so the save must fail.
        tpl().setFileName(m_suite->file(QStringLiteral("no/such/folder/x.rtm")));
        scene().commitBandHeight(BandKind::Footer, 20);
        QVERIFY(!m_designer->save());
        QCOMPARE(errors.entries.size(), 1);
        // A failed save reports one error and leaves the changes marked unsaved.
        QVERIFY(m_designer->document().isModified());
    }

    void closingAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<double>("heightInMemory");
        QTest::addColumn<double>("heightInFile");
        // Yes saves 30 to the file. No closes and the template in memory goes back to the file's
        // 17.463. Cancel keeps the window open with 30 unsaved.
        QTest::newRow("yes saves") << int(dialogs::IdYes) << true << 30.0 << 30.0;
        QTest::newRow("no discards") << int(dialogs::IdNo) << true << 17.463 << 17.463;
        QTest::newRow("cancel stays") << int(dialogs::IdCancel) << false << 30.0 << 17.463;
    }
    void closingAsksAboutUnsavedChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(double, heightInMemory);
        QFETCH(double, heightInFile);
        ScriptedDialogs dialogs;
        dialogs.messageAnswers.push_back(answer);
        scene().commitBandHeight(BandKind::Footer, 30);
        m_designer->close();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Sistema Tarvelo"));
        // Yes, No and Cancel buttons with a question icon.
        QCOMPARE(dialogs.messages[0].flags, unsigned(dialogs::MbYesNoCancel | dialogs::MbIconQuestion));
        QCOMPARE(m_designer->isVisible(), !closed);
        QCOMPARE(tpl().band(BandKind::Footer)->heightMm(), heightInMemory);
        QCOMPARE(TemplateReader::readFile(m_file).band(BandKind::Footer)->heightMm(), heightInFile);
    }

    void discardingGoesBackToTheSavedTemplate()
    {
        // Saved, undone past the save, edited anew: the history no longer
        // holds the saved state, the file does.
        ScriptedDialogs dialogs;
        dialogs.messageAnswers.push_back(dialogs::IdNo);
        // The save at 40 and the two undos leave the history without the saved state, and the edit
        // to 50 drops the redo steps. Discarding must therefore reload 40 from the file.
        scene().commitBandHeight(BandKind::Footer, 30);
        scene().commitBandHeight(BandKind::Footer, 40);
        QVERIFY(m_designer->save());
        m_designer->undo();
        m_designer->undo();
        scene().commitBandHeight(BandKind::Footer, 50);
        m_designer->close();
        QVERIFY(!m_designer->isVisible());
        QCOMPARE(tpl().band(BandKind::Footer)->heightMm(), 40.0);
        QCOMPARE(tpl().fileName(), m_file);
    }

    void closingUnchangedAsksNothing()
    {
        ScriptedDialogs dialogs;
        // An edit undone leaves nothing to save.
        scene().commitBandHeight(BandKind::Footer, 30);
        m_designer->undo();
        QTest::keyClick(m_designer.get(), Qt::Key_Escape);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(!m_designer->isVisible());
    }

    void showModalReturnsWhenClosed()
    {
        m_designer->hide();
        m_designer->setGeometry(100, 50, 600, 400);
        bool ran = false;
        // ShowModal blocks until the window closes, so this runs inside its event loop, checks the
        // window is visible and modal, then closes it.
        QTimer::singleShot(0, [&] {
            ran = m_designer->isVisible() && m_designer->isModal();
            m_designer->close();
        });
        m_designer->ShowModal();
        QVERIFY(ran);
        QCOMPARE(m_designer->caption(), QStringLiteral("Sistema Tarvelo"));
        QCOMPARE(m_designer->windowTitle(), QStringLiteral("Sistema Tarvelo"));
    }

    void previewUsesTheLivePipelines()
    {
        // The timer fires inside the preview's own modal loop, where the preview is the active
        // modal widget.
        scene().commitBandHeight(BandKind::Detail, 8);
        int pages = 0;
        QString title;
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
            QVERIFY(preview);
            pages = preview->pageCount();
            title = preview->windowTitle();
            preview->close();
        });
        m_designer->findChild<QAction *>(QStringLiteral("actionPreview"))->trigger();
        QCOMPARE(pages, 1);
        QCOMPARE(title, QString::fromUtf8("Planilha de Deformação"));
        // At least 3 records times 15 fetches reached the test's own detail pipeline.
        QVERIFY(m_pipes->detailRequests >= 3 * 15);
        QCOMPARE(m_report->deviceType(), DeviceType::Screen);
    }

    void opensOnThePageTopLeft()
    {
        // A second designer on the same report, in a window smaller than the page.
        ReportDesigner designer;
        designer.setReport(m_report.get());
        designer.resize(600, 400);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        QCoreApplication::processEvents();
        QScrollBar *h = designer.view().horizontalScrollBar(), *v = designer.view().verticalScrollBar();
        // The page is larger than the window: there is somewhere to scroll to.
        QVERIFY(h->maximum() > h->minimum() && v->maximum() > v->minimum());
        QCOMPARE(h->value(), h->minimum());
        QCOMPARE(v->value(), v->minimum());
    }

    void toolBarStaysPutAsTheUndoTextChanges()
    {
        auto *bar = m_designer->findChild<QToolBar *>(QStringLiteral("tools"));
        QAction *undo = m_designer->findChild<QAction *>(QStringLiteral("actionUndo"));
        QWidget *zoom = m_designer->findChild<QComboBox *>(QStringLiteral("zoom"));
        QVERIFY(bar && undo && zoom);
        QCoreApplication::processEvents();
        const QRect before = zoom->geometry();
        select({QStringLiteral("ppLabel1")});
        QTest::keyClick(&view(), Qt::Key_Down);
        // Focus moves off the view once the undo text has changed, before the layout is compared.
        m_designer->propertyPanel().setFocus();
        QCoreApplication::processEvents();
        QVERIFY2(undo->text().size() > QStringLiteral("&Desfazer").size(), qPrintable(undo->text()));
        QVERIFY(undo->toolTip().startsWith(QStringLiteral("Desfazer ")));
        // A longer undo text must not push the zoom box along the toolbar.
        QCOMPARE(zoom->geometry(), before);
    }

    void helpMenuRaisesAHelpRequest()
    {
        QList<ReportDesigner::HelpRequest> requests;
        // The handler is static, so it is cleared again before the checks, keeping later tests
        // free of it.
        ReportDesigner::setHelpHandler([&](const ReportDesigner::HelpRequest &r) { requests << r; });
        QSignalSpy spy(m_designer.get(), &ReportDesigner::helpRequested);
        m_designer->setHelpFile(QStringLiteral("/opt/tarvelo/designer.hlp"));
        m_designer->findChild<QAction *>(QStringLiteral("actionHelp"))->trigger();
        ReportDesigner::setHelpHandler(nullptr);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].helpFile, QStringLiteral("/opt/tarvelo/designer.hlp"));
        QCOMPARE(requests[0].command, ReportDesigner::HelpContents);
        // The contents command is sent with data 0, and the signal fires once as well.
        QCOMPARE(requests[0].data, qintptr(0));
        QCOMPARE(spy.count(), 1);
    }

    void pictureOfTheDesigner()
    {
        select({QStringLiteral("ppDBText20")});
        m_designer->resize(1400, 800);
        QCoreApplication::processEvents();
        view().horizontalScrollBar()->setValue(view().horizontalScrollBar()->minimum());
        view().verticalScrollBar()->setValue(view().verticalScrollBar()->minimum());
        // The screenshots go to the test output folder.
        const QString dir = testOutputDir();
        QVERIFY(m_designer->grab().save(dir + QStringLiteral("/report_designer.png")));
        // One new element of each kind in the footer, the last one selected.
        scene().commitBandHeight(BandKind::Footer, 30);
        double x = 2;
        for (ElementKind kind : {ElementKind::Label, ElementKind::DataText, ElementKind::SystemVariable,
                                 ElementKind::Line, ElementKind::Shape, ElementKind::Picture}) {
            // Rebuilt before each add so the scene reflects the element added just before.
            scene().rebuildIfDirty();
            scene().addElement(kind, BandKind::Footer, {x, 10});
            x += 45;
        }
        QCoreApplication::processEvents();
        QVERIFY(m_designer->grab().save(dir + QStringLiteral("/report_designer_new_elements.png")));
        m_designer->resize(600, 400);
        QCoreApplication::processEvents();
        QVERIFY(m_designer->grab().save(dir + QStringLiteral("/report_designer_600x400.png")));
    }
};

QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
