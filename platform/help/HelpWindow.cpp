/*
 * Builds a top-level help window for one compiled help file: a tab pane with a contents tree and a
 * keyword index beside a browser that reads pages from the same file. The constructor fills both
 * panes once from the file's sitemaps. Clicks, activations, Enter and the button all end in
 * showSitemapTopic, which moves the browser only when the file holds the topic. The window keeps
 * the file in m_file and frees itself when closed.
 */
#include "help/HelpWindow.h"

#include "help/ChmFile.h"
#include "help/HelpBrowser.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data role under which both panes keep an entry's page path; an entry with no page yields an
// empty string, which showSitemapTopic ignores.
constexpr int TopicRole = Qt::UserRole;
}

HelpWindow::HelpWindow(std::unique_ptr<ChmFile> file, QWidget *parent)
    : QWidget(parent, Qt::Window), m_file(std::move(file))
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing frees the window, so the QPointer entries HelpViewer keeps for it turn null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(m_file->title().isEmpty() ? QFileInfo(m_file->path()).fileName() : m_file->title());
    resize(820, 600);

    m_contents = new QTreeWidget;
    m_contents->setObjectName(QStringLiteral("contents"));
    m_contents->setHeaderHidden(true);
    // Both a click and an activation open the item's page.
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showContentsItem(item); });
    connect(m_contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { showContentsItem(item); });

    auto *indexPage = new QWidget;
    m_indexEdit = new QLineEdit;
    m_indexEdit->setObjectName(QStringLiteral("keyword"));
    m_indexList = new QListWidget;
    m_indexList->setObjectName(QStringLiteral("index"));
    auto *display = new QPushButton(QStringLiteral("Exibir"));
    auto *indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(m_indexEdit);
    indexLayout->addWidget(m_indexList);
    indexLayout->addWidget(display, 0, Qt::AlignRight);
    // Typing only moves the selection; Enter, activating an entry or the button opens it.
    connect(m_indexEdit, &QLineEdit::textEdited, this, &HelpWindow::selectIndexEntry);
    connect(m_indexEdit, &QLineEdit::returnPressed, this, &HelpWindow::showSelectedIndexEntry);
    connect(m_indexList, &QListWidget::itemActivated, this, &HelpWindow::showSelectedIndexEntry);
    connect(display, &QPushButton::clicked, this, &HelpWindow::showSelectedIndexEntry);

    m_panes = new QTabWidget;
    m_panes->addTab(m_contents, QStringLiteral("Conteúdo"));
    m_panes->addTab(indexPage, QStringLiteral("Índice"));
    // The index pane is for typing a keyword: it takes the keys at once.
    connect(m_panes, &QTabWidget::currentChanged, this, [this](int pane) {
        // Pane 1 is the index page, the second tab added above.
        if (pane == 1)
            m_indexEdit->setFocus();
    });

    // The browser reads from *m_file, so it must go before the file does; the destructor sees to
    // that.
    m_browser = new HelpBrowser(*m_file);
    auto *splitter = new QSplitter;
    splitter->addWidget(m_panes);
    splitter->addWidget(m_browser);
    // On resize only the browser grows; the panes keep their width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 580});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    fillContents();
    fillIndex();
}

HelpWindow::~HelpWindow()
{
    // The topic pane reads from the file until it goes.
    delete m_browser;
}

void HelpWindow::fillContents()
{
    QList<QTreeWidgetItem *> parents;
    for (const SitemapEntry &e : m_file->contents()) {
        // Clamping the depth lets an entry that skips levels hang under the last item. Example:
        // depths 0, 1, 1 give A with children B and C, because the third entry cuts parents from
        // [A, B] back to [A].
        const int depth = std::min<int>(e.depth, int(parents.size()));
        parents.resize(depth);
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.last());
        item->setText(0, e.name);
        // A heading with no page gets no data, so clicking it shows nothing.
        if (!e.local.isEmpty())
            item->setData(0, TopicRole, e.local);
        parents.append(item);
    }
    m_contents->expandAll();
}

void HelpWindow::fillIndex()
{
    for (const SitemapEntry &e : m_file->index()) {
        // Four spaces per depth level (depth 2 gives 8); selectIndexEntry trims them before
        // matching.
        auto *item = new QListWidgetItem(QString(e.depth * 4, QLatin1Char(' ')) + e.name, m_indexList);
        item->setData(TopicRole, e.local);
    }
}

void HelpWindow::showTopic(const QString &topic) { m_browser->setSource(HelpBrowser::urlOf(topic)); }

QString HelpWindow::currentTopic() const { return m_browser->source().path(); }

void HelpWindow::showContentsPane() { m_panes->setCurrentIndex(0); }

void HelpWindow::showIndexPane(const QString &keyword)
{
    m_panes->setCurrentIndex(1);
    m_indexEdit->setText(keyword);
    // setText does not emit textEdited, so the selection is moved here.
    selectIndexEntry(keyword);
}

void HelpWindow::selectIndexEntry(const QString &typed)
{
    const QString wanted = typed.trimmed();
    for (int i = 0; i < m_indexList->count(); ++i) {
        QListWidgetItem *item = m_indexList->item(i);
        // Picks the first entry in list order whose trimmed text starts with the typed text,
        // ignoring case. Empty text matches the first entry; no match leaves the selection as it
        // is.
        if (item->text().trimmed().startsWith(wanted, Qt::CaseInsensitive)) {
            m_indexList->setCurrentItem(item);
            m_indexList->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void HelpWindow::showSelectedIndexEntry()
{
    const QListWidgetItem *item = m_indexList->currentItem();
    // Nothing is selected when no typed text has matched any entry.
    if (!item)
        return;
    showSitemapTopic(item->data(TopicRole).toString());
}

void HelpWindow::showContentsItem(QTreeWidgetItem *item)
{
    showSitemapTopic(item->data(0, TopicRole).toString());
}

void HelpWindow::showSitemapTopic(const QString &topic)
{
    // An entry naming a page the file lacks leaves the page shown as it is.
    if (!topic.isEmpty() && m_file->containsTopic(topic))
        showTopic(topic);
}
