/*
 * Builds the window of one help file and owns its ChmFile, which the topic pane reads by
 * reference. The contents tree and index list are filled once from the file's sitemaps, and each
 * item keeps its topic as written. Clicks on either pane go through showSitemapTopic into the
 * browser. Each page change flows back through sourceChanged to mark the matching contents entry.
 */
#include "help/HelpWindow.h"

#include "help/ChmFile.h"
#include "help/HelpBrowser.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
// Item data role holding an entry's topic as written in the sitemap.
constexpr int TopicRole = Qt::UserRole;

// The face the suite's help pages are written in (their style sheet asks for
// Arial, 10 points): the panes use it too, so the window reads as one.
QFont helpFont() { return QFont(QStringLiteral("Arial"), 10); }

// Starts disabled; the browser's backwardAvailable and forwardAvailable signals enable it once
// there is history.
QToolButton *historyButton(const QString &text, QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setEnabled(false);
    return button;
}
} // namespace

HelpWindow::HelpWindow(std::unique_ptr<ChmFile> file, QWidget *parent)
    : QWidget(parent, Qt::Window), m_file(std::move(file))
{
    setObjectName(QStringLiteral("HelpWindow"));
    // A closed window deletes itself, which HelpViewer sees as its QPointer turning null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(m_file->title().isEmpty() ? QFileInfo(m_file->path()).fileName() : m_file->title());
    setFont(helpFont());
    resize(820, 600);

    m_contents = new QTreeWidget;
    m_contents->setObjectName(QStringLiteral("contents"));
    m_contents->setHeaderHidden(true);
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showContentsItem(item); });
    // Both a click and activation from the keyboard show the entry's topic.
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
    // textEdited fires only for typing, not for setText, so showIndexPane selects by itself.
    connect(m_indexEdit, &QLineEdit::textEdited, this, &HelpWindow::selectIndexEntry);
    connect(m_indexEdit, &QLineEdit::returnPressed, this, &HelpWindow::showSelectedIndexEntry);
    connect(m_indexList, &QListWidget::itemActivated, this, &HelpWindow::showSelectedIndexEntry);
    connect(display, &QPushButton::clicked, this, &HelpWindow::showSelectedIndexEntry);

    m_panes = new QTabWidget;
    m_panes->addTab(m_contents, QStringLiteral("Conteúdo"));
    m_panes->addTab(indexPage, QStringLiteral("Índice"));
    // The index pane is for typing a keyword: it takes the keys at once.
    connect(m_panes, &QTabWidget::currentChanged, this, [this](int pane) {
        // Tab 1 is the index page added above.
        if (pane == 1)
            m_indexEdit->setFocus();
    });

    // The browser keeps a reference to *m_file, so the file must outlive it; the destructor sees
    // to that.
    m_browser = new HelpBrowser(*m_file);
    auto *splitter = new QSplitter;
    splitter->addWidget(m_panes);
    splitter->addWidget(m_browser);
    // Width gained on resizing goes to the topic pane.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 580});

    m_back = historyButton(QStringLiteral("Voltar"), QStyle::SP_ArrowBack, this);
    m_back->setObjectName(QStringLiteral("back"));
    m_forward = historyButton(QStringLiteral("Avançar"), QStyle::SP_ArrowForward, this);
    m_forward->setObjectName(QStringLiteral("forward"));
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    // Anywhere in the window, not only in the page.
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, m_browser, &QTextBrowser::backward);
    auto *forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    connect(forward, &QShortcut::activated, m_browser, &QTextBrowser::forward);
    // Every page change, Back and Forward included, marks its contents entry.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::selectContentsEntry);

    auto *history = new QHBoxLayout;
    history->setContentsMargins(0, 0, 0, 0);
    history->addWidget(m_back);
    history->addWidget(m_forward);
    history->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(history);
    layout->addWidget(splitter);

    fillContents();
    fillIndex();
}

// m_file is destroyed right after this body, but child widgets only later in ~QWidget, so without
// this the browser would outlive the file it reads.
HelpWindow::~HelpWindow()
{
    // The topic pane reads from the file until it goes.
    delete m_browser;
}

// parents holds the chain of the last item at each depth, and a depth is clamped to one below that
// chain. Depths 0,1,1,0 give A, then B and C under A, then D at the top. A jump from 0 straight to
// 3 still nests only one level under A.
void HelpWindow::fillContents()
{
    QList<QTreeWidgetItem *> parents;
    for (const SitemapEntry &e : m_file->contents()) {
        const int depth = std::min<int>(e.depth, int(parents.size()));
        parents.resize(depth);
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.last());
        item->setText(0, e.name);
        // An entry without a topic gets no role data, so clicking it shows nothing.
        if (!e.local.isEmpty())
            item->setData(0, TopicRole, e.local);
        parents.append(item);
    }
    m_contents->expandAll();
}

void HelpWindow::fillIndex()
{
    for (const SitemapEntry &e : m_file->index()) {
        // The index is a flat list: sub-keywords are set in by four spaces per level, which
        // selectIndexEntry trims away before matching.
        auto *item = new QListWidgetItem(QString(e.depth * 4, QLatin1Char(' ')) + e.name, m_indexList);
        item->setData(TopicRole, e.local);
    }
}

void HelpWindow::showTopic(const QString &topic) { m_browser->setSource(HelpBrowser::urlOf(topic)); }

// Only the path, so any anchor of the page is dropped.
QString HelpWindow::currentTopic() const { return m_browser->source().path(); }

void HelpWindow::showContentsPane() { m_panes->setCurrentIndex(0); }

void HelpWindow::showIndexPane(const QString &keyword)
{
    m_panes->setCurrentIndex(1);
    m_indexEdit->setText(keyword);
    selectIndexEntry(keyword);
}

void HelpWindow::selectIndexEntry(const QString &typed)
{
    // Case-insensitive prefix match on the trimmed text, where the first hit wins. Empty text
    // selects the first entry, and no hit leaves the selection as it was.
    const QString wanted = typed.trimmed();
    for (int i = 0; i < m_indexList->count(); ++i) {
        QListWidgetItem *item = m_indexList->item(i);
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
    if (!item)
        return;
    showSitemapTopic(item->data(TopicRole).toString());
}

void HelpWindow::showContentsItem(QTreeWidgetItem *item) { showSitemapTopic(item->data(0, TopicRole).toString()); }

void HelpWindow::selectContentsEntry(const QUrl &page)
{
    // An entry naming the page with the same anchor wins over one naming the
    // page alone; a page without an entry leaves no entry marked.
    QTreeWidgetItem *pageEntry = nullptr;
    QTreeWidgetItem *anchorEntry = nullptr;
    // The loop stops at the first entry matching path and anchor, and a path-only match keeps the
    // earliest. With entries "x.htm" and "x.htm#b", page chm:/x.htm#b marks the second, and
    // chm:/x.htm marks the first, whose empty fragment matches.
    for (QTreeWidgetItemIterator it(m_contents); *it && !anchorEntry; ++it) {
        const QString local = (*it)->data(0, TopicRole).toString();
        if (local.isEmpty())
            continue;
        // Entries go through urlOf so that "sub\\x.htm" compares equal to the browser's path.
        const QUrl entry = HelpBrowser::urlOf(local);
        if (entry.path() != page.path())
            continue;
        if (entry.fragment() == page.fragment())
            anchorEntry = *it;
        else if (!pageEntry)
            pageEntry = *it;
    }
    QTreeWidgetItem *entry = anchorEntry ? anchorEntry : pageEntry;
    if (!entry) {
        m_contents->setCurrentItem(nullptr);
        m_contents->clearSelection();
        return;
    }
    m_contents->setCurrentItem(entry);
    m_contents->scrollToItem(entry);
}

void HelpWindow::showSitemapTopic(const QString &topic)
{
    // An entry naming a page the file lacks leaves the page shown as it is.
    if (!topic.isEmpty() && m_file->containsTopic(topic))
        showTopic(topic);
}
