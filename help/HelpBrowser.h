#pragma once

#include <QTextBrowser>

class ChmFile;

// The topic pane of a help window: shows the pages of one compiled help
// file, addressed as "chm:/path/inside/the/file.htm", with their pictures and
// style sheets, and follows the links that stay inside the file.
class HelpBrowser final : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(const ChmFile &file, QWidget *parent = nullptr);

    static QUrl urlOf(const QString &topic);
    // Whether the file holds the page a url names (its anchor aside).
    bool holds(const QUrl &url) const;

    QVariant loadResource(int type, const QUrl &name) override;

private:
    void followLink(const QUrl &url);

    const ChmFile &m_file;
};
