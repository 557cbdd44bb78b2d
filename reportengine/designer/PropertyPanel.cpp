/*
 * Edits either the single selected element or, when nothing is selected, the report's page setup
 * and band heights. Every editor is built once and then shown or hidden for each case. refresh
 * runs on each selection change, and queued after each document change; it refills the editors
 * while m_updating is set, so setting their values does not write back. Editor signals go through
 * editElement, which finds the element by the name in m_current, or through a page-level document
 * edit, each under an undo text. The document then signals a change, which refreshes the panel
 * again. m_rows pairs each element editor with a mask of the kinds that show it.
 */
#include "reportengine/designer/PropertyPanel.h"

#include "platform/gui/Dialogs.h"
#include "reportengine/designer/BandItem.h"
#include "reportengine/designer/ColorButton.h"
#include "reportengine/designer/DesignDocument.h"
#include "reportengine/designer/DesignScene.h"
#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/Pipeline.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/SystemVariableElement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {

// One bit per kind value, so a mask names the kinds a row serves: TextKinds has three bits set.
constexpr unsigned bit(ElementKind k) { return 1u << unsigned(k); }
constexpr unsigned TextKinds = bit(ElementKind::Label) | bit(ElementKind::DataText) | bit(ElementKind::SystemVariable);
constexpr unsigned AllKinds = TextKinds | bit(ElementKind::Line) | bit(ElementKind::Shape) | bit(ElementKind::Picture);
// The band kinds that get height rows, in display order; m_bandHeights is indexed by each kind's
// value.
constexpr BandKind BandKinds[] = {BandKind::Header, BandKind::Title, BandKind::Detail, BandKind::Summary,
                                  BandKind::Footer};

// The panel heading for the selected element's kind.
QString kindTitle(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Label: return QStringLiteral("Rótulo");
    case ElementKind::DataText: return QStringLiteral("Texto de dados");
    case ElementKind::SystemVariable: return QStringLiteral("Variável do sistema");
    case ElementKind::Line: return QStringLiteral("Linha");
    case ElementKind::Shape: return QStringLiteral("Forma");
    case ElementKind::Picture: return QStringLiteral("Imagem");
    }
    return {};
}

// Three decimals match applyGeometry's rounding test. The default minimum lets positions go left
// of or above the band origin, while sizes and margins pass 0.
QDoubleSpinBox *mmBox(const QString &name, QWidget *parent, double min = -1000.0)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(3);
    box->setRange(min, 10000.0);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    // With keyboard tracking off, the value settles only when typing is done, not on each digit.
    box->setKeyboardTracking(false);
    return box;
}

QComboBox *comboBox(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

// Selects text, adding it when the list lacks it: a name the template holds
// stays as the template has it.
void selectText(QComboBox *box, const QString &text)
{
    // Example: a name absent from the list is appended, then selected at its new index.
    if (box->findText(text) < 0)
        box->addItem(text);
    box->setCurrentIndex(box->findText(text));
}

// No pipeline, then every pipeline by name, with current selected.
void fillPipelineNames(QComboBox *box, const std::vector<Pipeline *> &pipelines, const QString &current)
{
    // Clearing and refilling emit currentIndexChanged; the connected editors ignore these because
    // refresh holds m_updating.
    box->clear();
    // The empty first entry stands for no pipeline.
    box->addItem(QString());
    for (const Pipeline *p : pipelines)
        box->addItem(p->name());
    selectText(box, current);
}

template<class T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

// The editors are built before the connections and before the first refresh, which fills them.
PropertyPanel::PropertyPanel(DesignScene &scene, QWidget *parent) : QWidget(parent), m_scene(scene)
{
    setObjectName(QStringLiteral("propertyPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_heading = named(new QLabel(this), QStringLiteral("heading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);
    m_elementBox = new QWidget(this);
    m_elementForm = new QFormLayout(m_elementBox);
    m_elementForm->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_elementBox);
    m_pageBox = new QWidget(this);
    m_pageForm = new QFormLayout(m_pageBox);
    m_pageForm->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageBox);
    layout->addStretch();

    buildElementEditors();
    buildPageEditors();

    // A direct connection: the panel follows the selection at once.
    connect(&m_scene, &QGraphicsScene::selectionChanged, this, &PropertyPanel::refresh);
    // Queued: an editor's own signal must not see itself refilled.
    connect(&m_scene.document(), &DesignDocument::changed, this, &PropertyPanel::refresh, Qt::QueuedConnection);
    refresh();
}

void PropertyPanel::buildElementEditors()
{
    QWidget *box = m_elementBox;
    // Each row records its editor and kind mask, so showElement can show only the rows for the
    // selected kind.
    auto row = [&](const QString &label, QWidget *editor, unsigned kinds) {
        m_elementForm->addRow(label, editor);
        m_rows.emplace_back(editor, kinds);
    };

    m_name = named(new QLineEdit(box), QStringLiteral("name"));
    row(QStringLiteral("Nome"), m_name, AllKinds);
    connect(m_name, &QLineEdit::editingFinished, this, &PropertyPanel::rename);

    m_left = mmBox(QStringLiteral("left"), box);
    m_top = mmBox(QStringLiteral("top"), box);
    m_width = mmBox(QStringLiteral("width"), box, 0.0);
    m_height = mmBox(QStringLiteral("height"), box, 0.0);
    row(QStringLiteral("Esquerda"), m_left, AllKinds);
    row(QStringLiteral("Topo"), m_top, AllKinds);
    row(QStringLiteral("Largura"), m_width, AllKinds);
    row(QStringLiteral("Altura"), m_height, AllKinds);
    // Any of the four boxes applies all four, through applyGeometry.
    for (QDoubleSpinBox *b : {m_left, m_top, m_width, m_height})
        connect(b, &QDoubleSpinBox::editingFinished, this, &PropertyPanel::applyGeometry);

    m_text = named(new QLineEdit(box), QStringLiteral("text"));
    row(QStringLiteral("Texto"), m_text, bit(ElementKind::Label));
    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        // The text is read here, outside the change function, and passed in by reference.
        const QString text = m_text->text();
        editElement(QStringLiteral("Texto"), [&](Element &e) { static_cast<LabelElement &>(e).setText(text); });
    });

    m_variable = comboBox(QStringLiteral("variable"),
                          {QStringLiteral("Data de impressão"), QStringLiteral("Hora de impressão"),
                           QStringLiteral("Número da página"), QStringLiteral("Total de páginas"),
                           QStringLiteral("Página N de M")},
                          box);
    row(QStringLiteral("Variável"), m_variable, bit(ElementKind::SystemVariable));
    // The index is cast straight to SystemVariable, so the list must stay in that enum's order.
    connect(m_variable, &QComboBox::currentIndexChanged, this, [this](int index) {
        editElement(QStringLiteral("Variável"),
                    [&](Element &e) { static_cast<SystemVariableElement &>(e).setVariable(SystemVariable(index)); });
    });
    m_wording = named(new QLineEdit(box), QStringLiteral("wording"));
    m_wording->setToolTip(QStringLiteral("%1: número da página, %2: total de páginas"));
    row(QStringLiteral("Redação"), m_wording, bit(ElementKind::SystemVariable));
    connect(m_wording, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_wording->text();
        editElement(QStringLiteral("Redação"),
                    [&](Element &e) { static_cast<SystemVariableElement &>(e).setWording(text); });
    });
    m_dateFormat = named(new QLineEdit(box), QStringLiteral("dateFormat"));
    m_dateFormat->setToolTip(QStringLiteral("dd MM yyyy HH mm ss"));
    row(QStringLiteral("Formato"), m_dateFormat, bit(ElementKind::SystemVariable));
    connect(m_dateFormat, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_dateFormat->text();
        editElement(QStringLiteral("Formato"),
                    [&](Element &e) { static_cast<SystemVariableElement &>(e).setDisplayFormat(text); });
    });

    // The data-source rows serve both data text and pictures; each change function picks the
    // setter by kind.
    const unsigned bound = bit(ElementKind::DataText) | bit(ElementKind::Picture);
    m_pipeline = comboBox(QStringLiteral("pipeline"), {}, box);
    row(QStringLiteral("Dados"), m_pipeline, bound);
    // Changing the pipeline leaves the field list as it is; the queued refresh after the edit
    // refills it with the new pipeline's fields.
    connect(m_pipeline, &QComboBox::currentIndexChanged, this, [this] {
        const QString name = m_pipeline->currentText();
        editElement(QStringLiteral("Dados"), [&](Element &e) {
            if (e.kind() == ElementKind::DataText)
                static_cast<DataTextElement &>(e).setPipelineName(name);
            else
                static_cast<PictureElement &>(e).setPipelineName(name);
        });
    });
    m_field = comboBox(QStringLiteral("field"), {}, box);
    row(QStringLiteral("Campo"), m_field, bound);
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] {
        const QString name = m_field->currentText();
        editElement(QStringLiteral("Campo"), [&](Element &e) {
            if (e.kind() == ElementKind::DataText)
                static_cast<DataTextElement &>(e).setFieldName(name);
            else
                static_cast<PictureElement &>(e).setFieldName(name);
        });
    });

    // The first, empty entry means no format.
    m_displayFormat = comboBox(QStringLiteral("displayFormat"),
                               {QString(), QStringLiteral("#,0.000;-#,0.000"), QStringLiteral("0.000"),
                                QStringLiteral("0.00"), QStringLiteral("0.0000"), QStringLiteral("#,0.00;-#,0.00")},
                               box);
    m_displayFormat->setEditable(true);
    // Typed formats are applied but not added to the list.
    m_displayFormat->setInsertPolicy(QComboBox::NoInsert);
    row(QStringLiteral("Formato de exibição"), m_displayFormat, bit(ElementKind::DataText));
    auto applyFormat = [this] {
        const QString format = m_displayFormat->currentText();
        editElement(QStringLiteral("Formato de exibição"),
                    [&](Element &e) { static_cast<DataTextElement &>(e).setDisplayFormat(format); });
    };
    // A typed format applies when editing ends, a listed one when it is picked.
    connect(m_displayFormat->lineEdit(), &QLineEdit::editingFinished, this, applyFormat);
    connect(m_displayFormat, &QComboBox::activated, this, applyFormat);
    m_blankWhenZero =
        named(new QCheckBox(QStringLiteral("Em branco quando zero"), box), QStringLiteral("blankWhenZero"));
    row(QString(), m_blankWhenZero, bit(ElementKind::DataText));
    connect(m_blankWhenZero, &QCheckBox::toggled, this, [this](bool on) {
        editElement(QStringLiteral("Em branco quando zero"),
                    [&](Element &e) { static_cast<DataTextElement &>(e).setBlankWhenZero(on); });
    });

    m_alignment = comboBox(QStringLiteral("alignment"),
                           {QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita")}, box);
    row(QStringLiteral("Alinhamento"), m_alignment, TextKinds);
    // The same kind of index cast, for TextAlignment: left, centre, right.
    connect(m_alignment, &QComboBox::currentIndexChanged, this, [this](int index) {
        editElement(QStringLiteral("Alinhamento"),
                    [&](Element &e) { static_cast<TextElement &>(e).setAlignment(TextAlignment(index)); });
    });

    m_fontFamily = named(new QFontComboBox(box), QStringLiteral("fontFamily"));
    // The font list would otherwise size the panel by its longest name.
    m_fontFamily->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_fontFamily->setMinimumContentsLength(10);
    row(QStringLiteral("Fonte"), m_fontFamily, TextKinds);
    // Only the family changes; the size and style flags come from the element's current font.
    connect(m_fontFamily, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        editElement(QStringLiteral("Fonte"), [&](Element &e) {
            auto &t = static_cast<TextElement &>(e);
            FontSpec spec = t.font();
            spec.family = font.family();
            t.setFont(spec);
        });
    });
    m_fontSize = named(new QDoubleSpinBox(box), QStringLiteral("fontSize"));
    // Point sizes run from 1 to 400, with one decimal.
    m_fontSize->setRange(1, 400);
    m_fontSize->setDecimals(1);
    m_fontSize->setSuffix(QStringLiteral(" pt"));
    m_fontSize->setKeyboardTracking(false);
    row(QStringLiteral("Tamanho"), m_fontSize, TextKinds);
    connect(m_fontSize, &QDoubleSpinBox::editingFinished, this, [this] {
        const double size = m_fontSize->value();
        editElement(QStringLiteral("Tamanho da fonte"), [&](Element &e) {
            auto &t = static_cast<TextElement &>(e);
            FontSpec spec = t.font();
            spec.pointSize = size;
            t.setFont(spec);
        });
    });
    auto *styles = new QWidget(box);
    auto *stylesLayout = new QHBoxLayout(styles);
    stylesLayout->setContentsMargins(0, 0, 0, 0);
    // Each button shows its letter in the style it stands for, through the given QFont setter.
    auto styleButton = [styles](const QString &letter, const QString &name, const QString &tip,
                                void (QFont::*set)(bool)) {
        auto *b = named(new QToolButton(styles), name);
        b->setText(letter);
        b->setToolTip(tip);
        b->setCheckable(true);
        QFont f = b->font();
        (f.*set)(true);
        b->setFont(f);
        return b;
    };
    m_bold = styleButton(QStringLiteral("N"), QStringLiteral("bold"), QStringLiteral("Negrito"), &QFont::setBold);
    m_italic = styleButton(QStringLiteral("I"), QStringLiteral("italic"), QStringLiteral("Itálico"), &QFont::setItalic);
    m_underline = styleButton(QStringLiteral("S"), QStringLiteral("underline"), QStringLiteral("Sublinhado"),
                              &QFont::setUnderline);
    stylesLayout->addWidget(m_bold);
    stylesLayout->addWidget(m_italic);
    stylesLayout->addWidget(m_underline);
    stylesLayout->addStretch();
    row(QStringLiteral("Estilo"), styles, TextKinds);
    // Any of the three toggles writes all three flags, taken from the buttons as they stand.
    for (QAbstractButton *check : {m_bold, m_italic, m_underline}) {
        connect(check, &QAbstractButton::toggled, this, [this] {
            const bool b = m_bold->isChecked(), i = m_italic->isChecked(), u = m_underline->isChecked();
            editElement(QStringLiteral("Estilo da fonte"), [&](Element &e) {
                auto &t = static_cast<TextElement &>(e);
                FontSpec spec = t.font();
                spec.bold = b;
                spec.italic = i;
                spec.underline = u;
                t.setFont(spec);
            });
        });
    }

    m_color = named(new ColorButton(box), QStringLiteral("color"));
    // One color button serves the text color, the line color and the shape's pen color; the change
    // function dispatches by kind.
    row(QStringLiteral("Cor"), m_color, TextKinds | bit(ElementKind::Line) | bit(ElementKind::Shape));
    connect(m_color, &ColorButton::colorChanged, this, [this](const QColor &color) {
        editElement(QStringLiteral("Cor"), [&](Element &e) {
            if (e.kind() == ElementKind::Line)
                static_cast<LineElement &>(e).setColor(color);
            else if (e.kind() == ElementKind::Shape)
                static_cast<ShapeElement &>(e).setPenColor(color);
            else
                static_cast<TextElement &>(e).setColor(color);
        });
    });
    m_transparent = named(new QCheckBox(QStringLiteral("Transparente"), box), QStringLiteral("transparent"));
    // Shapes and text elements share this check box and the background button below.
    row(QString(), m_transparent, TextKinds | bit(ElementKind::Shape));
    connect(m_transparent, &QCheckBox::toggled, this, [this](bool on) {
        editElement(QStringLiteral("Transparente"), [&](Element &e) {
            if (e.kind() == ElementKind::Shape)
                static_cast<ShapeElement &>(e).setTransparent(on);
            else
                static_cast<TextElement &>(e).setTransparent(on);
        });
    });
    m_background = named(new ColorButton(box), QStringLiteral("background"));
    row(QStringLiteral("Cor de fundo"), m_background, TextKinds | bit(ElementKind::Shape));
    connect(m_background, &ColorButton::colorChanged, this, [this](const QColor &color) {
        editElement(QStringLiteral("Cor de fundo"), [&](Element &e) {
            if (e.kind() == ElementKind::Shape)
                static_cast<ShapeElement &>(e).setFillColor(color);
            else
                static_cast<TextElement &>(e).setBackgroundColor(color);
        });
    });

    m_lineStyle = comboBox(QStringLiteral("lineStyle"), {QStringLiteral("Simples"), QStringLiteral("Dupla")}, box);
    row(QStringLiteral("Traço"), m_lineStyle, bit(ElementKind::Line));
    // Index 0 is simple and 1 double, cast to LineStyle.
    connect(m_lineStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        editElement(QStringLiteral("Traço"),
                    [&](Element &e) { static_cast<LineElement &>(e).setStyle(LineStyle(index)); });
    });
    m_weight = named(new QDoubleSpinBox(box), QStringLiteral("weight"));
    // Up to 72 points, in quarter-point steps; shapes use it as their pen weight.
    m_weight->setRange(0, 72);
    m_weight->setDecimals(2);
    m_weight->setSingleStep(0.25);
    m_weight->setSuffix(QStringLiteral(" pt"));
    m_weight->setKeyboardTracking(false);
    row(QStringLiteral("Espessura"), m_weight, bit(ElementKind::Line) | bit(ElementKind::Shape));
    connect(m_weight, &QDoubleSpinBox::editingFinished, this, [this] {
        const double weight = m_weight->value();
        editElement(QStringLiteral("Espessura"), [&](Element &e) {
            if (e.kind() == ElementKind::Line)
                static_cast<LineElement &>(e).setWeightPt(weight);
            else
                static_cast<ShapeElement &>(e).setPenWeightPt(weight);
        });
    });

    m_pictureScaling = comboBox(QStringLiteral("pictureScaling"),
                                {QStringLiteral("Manter proporção"), QStringLiteral("Esticar")}, box);
    row(QStringLiteral("Ajuste"), m_pictureScaling, bit(ElementKind::Picture));
    connect(m_pictureScaling, &QComboBox::currentIndexChanged, this, [this](int index) {
        editElement(QStringLiteral("Ajuste da imagem"),
                    [&](Element &e) { static_cast<PictureElement &>(e).setKeepAspectRatio(index == 0); });
    });
}

void PropertyPanel::buildPageEditors()
{
    QWidget *box = m_pageBox;
    DesignDocument &doc = m_scene.document();
    // Page edits bypass editElement, so each editor below checks m_updating itself.
    auto editPage = [&doc](const QString &text, const std::function<void(PageSetup &)> &change) {
        doc.edit(text, [&](ReportTemplate &tpl) { change(tpl.pageSetup()); });
    };

    m_paper = comboBox(QStringLiteral("paper"),
                       {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter"),
                        QStringLiteral("Legal")},
                       box);
    m_pageForm->addRow(QStringLiteral("Papel"), m_paper);
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this, editPage] {
        if (m_updating)
            return;
        const QString name = m_paper->currentText();
        // The paper is set by its listed name.
        editPage(QStringLiteral("Papel"), [&](PageSetup &p) { p.setPaperByName(name); });
    });
    m_orientation =
        comboBox(QStringLiteral("orientation"), {QStringLiteral("Retrato"), QStringLiteral("Paisagem")}, box);
    m_pageForm->addRow(QStringLiteral("Orientação"), m_orientation);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this, editPage](int index) {
        if (m_updating)
            return;
        editPage(QStringLiteral("Orientação"),
                 [&](PageSetup &p) { p.orientation = index == 1 ? QPageLayout::Landscape : QPageLayout::Portrait; });
    });
    m_marginLeft = mmBox(QStringLiteral("marginLeft"), box, 0.0);
    m_marginTop = mmBox(QStringLiteral("marginTop"), box, 0.0);
    m_marginRight = mmBox(QStringLiteral("marginRight"), box, 0.0);
    m_marginBottom = mmBox(QStringLiteral("marginBottom"), box, 0.0);
    m_pageForm->addRow(QStringLiteral("Margem esquerda"), m_marginLeft);
    m_pageForm->addRow(QStringLiteral("Margem superior"), m_marginTop);
    m_pageForm->addRow(QStringLiteral("Margem direita"), m_marginRight);
    m_pageForm->addRow(QStringLiteral("Margem inferior"), m_marginBottom);
    for (QDoubleSpinBox *b : {m_marginLeft, m_marginTop, m_marginRight, m_marginBottom}) {
        connect(b, &QDoubleSpinBox::editingFinished, this, [this, editPage] {
            if (m_updating)
                return;
            // Any of the four boxes writes all four margins at once.
            const QMarginsF margins(m_marginLeft->value(), m_marginTop->value(), m_marginRight->value(),
                                    m_marginBottom->value());
            editPage(QStringLiteral("Margens"), [&](PageSetup &p) { p.marginsMm = margins; });
        });
    }
    m_documentName = named(new QLineEdit(box), QStringLiteral("documentName"));
    m_pageForm->addRow(QStringLiteral("Nome do documento"), m_documentName);
    connect(m_documentName, &QLineEdit::editingFinished, this, [this, editPage] {
        if (m_updating)
            return;
        const QString name = m_documentName->text();
        editPage(QStringLiteral("Nome do documento"), [&](PageSetup &p) { p.documentName = name; });
    });
    m_twoPass = named(new QCheckBox(QStringLiteral("Duas passagens"), box), QStringLiteral("twoPass"));
    m_pageForm->addRow(QString(), m_twoPass);
    connect(m_twoPass, &QCheckBox::toggled, this, [this, editPage](bool on) {
        if (!m_updating)
            editPage(QStringLiteral("Duas passagens"), [&](PageSetup &p) { p.twoPass = on; });
    });

    m_detailPipeline = comboBox(QStringLiteral("detailPipeline"), {}, box);
    m_pageForm->addRow(QStringLiteral("Dados do detalhe"), m_detailPipeline);
    connect(m_detailPipeline, &QComboBox::currentIndexChanged, this, [this, &doc] {
        if (m_updating)
            return;
        const QString name = m_detailPipeline->currentText();
        doc.edit(QStringLiteral("Dados do detalhe"), [&](ReportTemplate &tpl) {
            // With no detail band, the edit leaves the template as it is.
            if (Band *detail = tpl.band(BandKind::Detail))
                detail->setPipelineName(name);
        });
    });
    for (BandKind kind : BandKinds) {
        // Object names carry each kind's numeric value to tell the boxes apart.
        QDoubleSpinBox *b = mmBox(QStringLiteral("bandHeight%1").arg(int(kind)), box, 0.0);
        m_bandHeights[size_t(kind)] = b;
        m_pageForm->addRow(QStringLiteral("Altura: %1").arg(BandItem::title(kind)), b);
        connect(b, &QDoubleSpinBox::editingFinished, this, [this, b, kind] {
            // Band heights go through the scene rather than through a document edit.
            if (!m_updating)
                m_scene.commitBandHeight(kind, b->value());
        });
    }
}

void PropertyPanel::refresh()
{
    // Held for the whole refill, so editor signals raised by setValue and the like write nothing
    // back.
    m_updating = true;
    const QStringList names = m_scene.selectedNames();
    // Only a single selection shows the element editors; the element is found by name in the
    // template.
    const Element *element =
        names.size() == 1 ? m_scene.document().reportTemplate().findElement(names.front()) : nullptr;
    m_elementBox->setVisible(element != nullptr);
    // With several elements selected, both boxes hide and only the count shows.
    m_pageBox->setVisible(names.isEmpty());
    // An empty m_current makes editElement and rename do nothing.
    m_current = element ? element->name() : QString();
    if (element)
        showElement(*element);
    else if (names.isEmpty())
        showPage();
    else
        m_heading->setText(QStringLiteral("%1 elementos selecionados").arg(names.size()));
    m_updating = false;
}

void PropertyPanel::showElement(const Element &element)
{
    m_heading->setText(kindTitle(element.kind()));
    // Row visibility follows the kind mask recorded in m_rows.
    for (const auto &[editor, kinds] : m_rows)
        m_elementForm->setRowVisible(editor, (kinds & bit(element.kind())) != 0);

    m_name->setText(element.name());
    const QRectF r = element.rectMm();
    m_left->setValue(r.left());
    m_top->setValue(r.top());
    m_width->setValue(r.width());
    m_height->setValue(r.height());

    // Editors common to label, data text and system variable elements.
    if (auto *t = dynamic_cast<const TextElement *>(&element)) {
        m_alignment->setCurrentIndex(int(t->alignment()));
        m_fontFamily->setCurrentFont(QFont(t->font().family));
        // The family as designed, even when another one draws it.
        m_fontFamily->setEditText(t->font().family);
        m_fontSize->setValue(t->font().pointSize);
        m_bold->setChecked(t->font().bold);
        m_italic->setChecked(t->font().italic);
        m_underline->setChecked(t->font().underline);
        m_color->setColor(t->color());
        m_transparent->setChecked(t->transparent());
        m_background->setColor(t->backgroundColor());
    }
    // Line and shape elements fill the shared color, weight, check box and background editors from
    // their own properties.
    switch (element.kind()) {
    case ElementKind::Label: m_text->setText(static_cast<const LabelElement &>(element).text()); break;
    case ElementKind::DataText: {
        const auto &e = static_cast<const DataTextElement &>(element);
        // false offers only non-graphic fields.
        fillFields(e.pipelineName(), e.fieldName(), false);
        m_displayFormat->setEditText(e.displayFormat());
        m_blankWhenZero->setChecked(e.blankWhenZero());
        break;
    }
    case ElementKind::SystemVariable: {
        const auto &e = static_cast<const SystemVariableElement &>(element);
        m_variable->setCurrentIndex(int(e.variable()));
        m_wording->setText(e.wording());
        m_dateFormat->setText(e.displayFormat());
        break;
    }
    case ElementKind::Line: {
        const auto &e = static_cast<const LineElement &>(element);
        m_lineStyle->setCurrentIndex(int(e.style()));
        m_weight->setValue(e.weightPt());
        m_color->setColor(e.color());
        break;
    }
    case ElementKind::Shape: {
        const auto &e = static_cast<const ShapeElement &>(element);
        m_weight->setValue(e.penWeightPt());
        m_color->setColor(e.penColor());
        m_transparent->setChecked(e.transparent());
        m_background->setColor(e.fillColor());
        break;
    }
    case ElementKind::Picture: {
        const auto &e = static_cast<const PictureElement &>(element);
        // true offers only graphic fields.
        fillFields(e.pipelineName(), e.fieldName(), true);
        m_pictureScaling->setCurrentIndex(e.keepAspectRatio() ? 0 : 1);
        break;
    }
    }
}

void PropertyPanel::fillFields(const QString &pipelineName, const QString &current, bool pictures)
{
    // The pipeline list is refilled every time, so it always reflects the scene's current
    // pipelines.
    fillPipelineNames(m_pipeline, m_scene.pipelines(), pipelineName);
    const Pipeline *selected = nullptr;
    // When two pipelines share the name, the last one supplies the fields.
    for (const Pipeline *p : m_scene.pipelines())
        if (p->name() == pipelineName)
            selected = p;

    m_field->clear();
    m_field->addItem(QString());
    // Data text lists non-graphic fields and pictures only graphic ones; with no matching
    // pipeline, only the empty entry stays.
    if (selected)
        for (const PipelineField &f : selected->fields())
            if ((f.dataType == FieldDataType::Graphic) == pictures)
                m_field->addItem(f.name);
    // A field the pipeline does not declare stays as the template has it.
    selectText(m_field, current);
}

void PropertyPanel::showPage()
{
    const ReportTemplate &tpl = m_scene.document().reportTemplate();
    const PageSetup &page = tpl.pageSetup();
    m_heading->setText(QStringLiteral("Relatório"));
    // A paper name not in the list is added and shown as stored.
    selectText(m_paper, page.paperName);
    m_orientation->setCurrentIndex(page.orientation == QPageLayout::Landscape ? 1 : 0);
    m_marginLeft->setValue(page.marginsMm.left());
    m_marginTop->setValue(page.marginsMm.top());
    m_marginRight->setValue(page.marginsMm.right());
    m_marginBottom->setValue(page.marginsMm.bottom());
    m_documentName->setText(page.documentName);
    m_twoPass->setChecked(page.twoPass);

    const Band *detail = tpl.band(BandKind::Detail);
    fillPipelineNames(m_detailPipeline, m_scene.pipelines(), detail ? detail->pipelineName() : QString());
    // The detail pipeline row and each band height row show only when that band exists.
    m_pageForm->setRowVisible(m_detailPipeline, detail != nullptr);
    for (BandKind kind : BandKinds) {
        const Band *band = tpl.band(kind);
        m_pageForm->setRowVisible(m_bandHeights[size_t(kind)], band != nullptr);
        if (band)
            m_bandHeights[size_t(kind)]->setValue(band->heightMm());
    }
}

void PropertyPanel::editElement(const QString &text, const std::function<void(Element &)> &change)
{
    // Ignored while refresh fills the editors, and when no single element is selected.
    if (m_updating || m_current.isEmpty())
        return;
    // Copied, so the element is found by the name it had when the edit started; if no element has
    // that name, nothing changes.
    const QString name = m_current;
    m_scene.document().edit(text, [&](ReportTemplate &tpl) {
        if (Element *e = tpl.findElement(name))
            change(*e);
    });
}

void PropertyPanel::rename()
{
    if (m_updating || m_current.isEmpty())
        return;
    const QString name = m_name->text().trimmed();
    // If the name is unchanged, or differs only by surrounding spaces, no edit is made.
    if (name == m_current)
        return;
    const ReportTemplate &tpl = m_scene.document().reportTemplate();
    if (name.isEmpty() || tpl.findElement(name)) {
        // Names are how a host finds an element: they must stay unique.
        const QString old = m_current;
        // The box goes back to the old name before the warning; EngineText::pick supplies one of
        // two wordings.
        m_name->setText(old);
        dialogs::messageBox(this,
                            name.isEmpty() ? EngineText::pick("O nome do elemento não pode ficar vazio.",
                                                              "El nombre del elemento no puede quedar vacío.")
                                           : EngineText::pick("Já existe um elemento chamado \"%1\".",
                                                              "Ya existe un elemento llamado \"%1\".")
                                                 .arg(name),
                            window()->windowTitle(), dialogs::MbOk | dialogs::MbIconWarning);
        return;
    }
    editElement(QStringLiteral("Nome"), [&](Element &e) { e.setName(name); });
    // Items keep the name they were built with, so the scene is rebuilt and the element is then
    // selected again under its new name.
    m_scene.rebuild();
    m_scene.selectNames({name});
}

void PropertyPanel::applyGeometry()
{
    // The boxes show three decimals; a value left as shown keeps the stored
    // one, so leaving a box does not round the element's place.
    auto pick = [](const QDoubleSpinBox *box, double stored) {
        // Example: a stored 12.34567 shows as 12.346. Leaving the box at 12.346 keeps 12.34567,
        // while typing 12.35 stores 12.35.
        return std::abs(box->value() - std::round(stored * 1000.0) / 1000.0) < 1e-9 ? stored : box->value();
    };
    editElement(QStringLiteral("Posição e tamanho"), [&](Element &e) {
        const QRectF r = e.rectMm();
        e.setRectMm(
            QRectF(pick(m_left, r.left()), pick(m_top, r.top()), pick(m_width, r.width()), pick(m_height, r.height())));
    });
}

} // namespace report
