#pragma once

#include "reportengine/engine/Band.h"
#include "reportengine/engine/Element.h"

#include <QWidget>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace report {

class ColorButton;
class DesignScene;

// The properties of the selected element, or of the report (page setup and
// band heights) when nothing is selected. Every change is one undoable edit of
// the document. Editors carry object names ("name", "left", "top", "width",
// "height", "text", "pipeline", "field", "displayFormat", "blankWhenZero",
// "alignment", "fontFamily", "fontSize", "bold", "italic", "underline",
// "color", "transparent", "background", "variable", "wording", "dateFormat",
// "lineStyle", "weight", "pictureScaling"; "paper", "orientation",
// "marginLeft", "marginTop", "marginRight", "marginBottom", "documentName",
// "twoPass", "detailPipeline", "bandHeight<n>" for each band kind n) so tests
// can drive it.
class PropertyPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyPanel(DesignScene &scene, QWidget *parent = nullptr);

    // Shows the selection's properties as they now stand.
    void refresh();

private:
    void buildElementEditors();
    void buildPageEditors();
    void showElement(const Element &element);
    void showPage();
    void fillFields(const QString &pipelineName, const QString &current, bool pictures);

    // Applies change to the one selected element as an edit called text.
    void editElement(const QString &text, const std::function<void(Element &)> &change);
    void rename();
    void applyGeometry();

    DesignScene &m_scene;
    bool m_updating = false;
    QString m_current; // the element shown

    // Element editors and the kinds (bit 1 << kind) that show them.
    std::vector<std::pair<QWidget *, unsigned>> m_rows;
    QLabel *m_heading;
    QWidget *m_elementBox;
    QFormLayout *m_elementForm;
    QWidget *m_pageBox;
    QFormLayout *m_pageForm;

    QLineEdit *m_name;
    QDoubleSpinBox *m_left, *m_top, *m_width, *m_height;
    QLineEdit *m_text;
    QComboBox *m_variable;
    QLineEdit *m_wording;
    QLineEdit *m_dateFormat;
    QComboBox *m_pipeline;
    QComboBox *m_field;
    QComboBox *m_displayFormat;
    QCheckBox *m_blankWhenZero;
    QComboBox *m_alignment;
    QFontComboBox *m_fontFamily;
    QDoubleSpinBox *m_fontSize;
    QAbstractButton *m_bold, *m_italic, *m_underline;
    ColorButton *m_color;
    QCheckBox *m_transparent;
    ColorButton *m_background;
    QComboBox *m_lineStyle;
    QDoubleSpinBox *m_weight;
    QComboBox *m_pictureScaling;

    QComboBox *m_paper;
    QComboBox *m_orientation;
    QDoubleSpinBox *m_marginLeft, *m_marginTop, *m_marginRight, *m_marginBottom;
    QLineEdit *m_documentName;
    QCheckBox *m_twoPass;
    QComboBox *m_detailPipeline;
    std::array<QDoubleSpinBox *, 5> m_bandHeights;
};

} // namespace report
