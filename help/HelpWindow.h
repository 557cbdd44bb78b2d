#pragma once

#include <QUrl>
#include <QWidget>
#include <memory>

class ChmFile;
class HelpBrowser;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The window of one compiled help file: a contents pane and a keyword index
// pane beside the topic pane, with Back and Forward through the pages shown
// (also Alt+Left and Alt+Right). The contents tree marks the page shown, and
// the whole window speaks in the font of the pages. It never keeps the
// program running on its own.
class HelpWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(std::unique_ptr<ChmFile> file, QWidget *parent = nullptr);
    ~HelpWindow() override;

    const ChmFile &file() const { return *m_file; }

    // topic: an object path of the file, with an optional "#anchor".
    void showTopic(const QString &topic);
    // The object path of the page shown, empty before the first.
    QString currentTopic() const;

    void showContentsPane();
    // Brings the index pane forward with keyword typed in and the first
    // matching entry selected.
    void showIndexPane(const QString &keyword);

    HelpBrowser *browser() const { return m_browser; }
    QTabWidget *panes() const { return m_panes; }
    QTreeWidget *contentsTree() const { return m_contents; }
    QLineEdit *indexEdit() const { return m_indexEdit; }
    QListWidget *indexList() const { return m_indexList; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }

private:
    void fillContents();
    void fillIndex();
    void selectIndexEntry(const QString &typed);
    void showSelectedIndexEntry();
    void showContentsItem(QTreeWidgetItem *item);
    void showSitemapTopic(const QString &topic);
    // Marks the contents entry of the page shown, if it has one.
    void selectContentsEntry(const QUrl &page);

    std::unique_ptr<ChmFile> m_file;
    QTabWidget *m_panes = nullptr;
    QTreeWidget *m_contents = nullptr;
    QLineEdit *m_indexEdit = nullptr;
    QListWidget *m_indexList = nullptr;
    HelpBrowser *m_browser = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
};
