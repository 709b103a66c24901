/*
 * Keeps one window in a process-wide pointer and lets it render pages of the help file it last
 * loaded. ShowTopic and ShowIndex go through Open, which reuses, refills or creates the window,
 * and then through ShowPage, which builds the HTML and brings the window forward. Clicked links
 * come back to ShowPage too, so links and callers share one path.
 */
#include "uisupport/CHelpWindow.h"

#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/UiSupportIds.h"
#include "uisupport/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {
// A QPointer turns null when the window is deleted, at the end of the program or together with a
// dialog it was parented to, so the next request makes a new window.
QPointer<CHelpWindow> g_pWindow;
constexpr const char* kTopicScheme = "topic";
} // namespace

CHelpWindow::CHelpWindow(CHelpFile help)
    : m_help(std::move(help)), m_pBrowser(new QTextBrowser(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBrowser);
    // Link targets are topic ids and not documents, so the browser must not load them itself; the
    // handler below does the work.
    m_pBrowser->setOpenLinks(false);
    connect(m_pBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // "topic:42" has the scheme "topic" and the path "42". Any other scheme, such as the
        // "index:" link under a topic, leads to the index.
        if (url.scheme() == kTopicScheme)
            ShowPage(url.path().toUInt());
        else
            ShowPage(std::nullopt);
    });
    // A help window still open at the end of the program goes with it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &QObject::deleteLater);
    resize(480, 400);
}

void CHelpWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

CHelpWindow* CHelpWindow::Current()
{
    // Closing only hides the window, so a pointer that is set does not yet mean that help is on
    // screen.
    return g_pWindow && g_pWindow->isVisible() ? g_pWindow.data() : nullptr;
}

CHelpWindow* CHelpWindow::Open(const CResourceModuleStack& resources, const std::string& helpFile)
{
    // The same file name reuses the pages in memory, even for a hidden window, so a file changed
    // on disk is not read again here.
    if (g_pWindow && g_pWindow->m_strFile == helpFile)
        return g_pWindow.data();
    auto help = CHelpFile::Load(helpFile);
    if (!help) {
        auto text = resources.Current().FormatString(IDS_HELP_NOT_AVAILABLE,
                                                     {helpFile, CHelpFile::toString(help.error())});
        MessageBoxText(nullptr, text ? text.value() : helpFile, 0, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // The new file is loaded before this point, so a failed load leaves the open window with its
    // old pages. After the swap the browser still shows the old file's page until the caller runs
    // ShowPage.
    if (g_pWindow)
        g_pWindow->m_help = std::move(help).value();
    else
        g_pWindow = new CHelpWindow(std::move(help).value());
    g_pWindow->m_strFile = helpFile;
    return g_pWindow.data();
}

BOOL CHelpWindow::ShowTopic(const CResourceModuleStack& resources, const std::string& helpFile,
                            DWORD contextId)
{
    CHelpWindow* window = Open(resources, helpFile);
    if (!window)
        return FALSE;
    window->ShowPage(contextId);
    return TRUE;
}

BOOL CHelpWindow::ShowIndex(const CResourceModuleStack& resources, const std::string& helpFile)
{
    CHelpWindow* window = Open(resources, helpFile);
    if (!window)
        return FALSE;
    window->ShowPage(std::nullopt);
    return TRUE;
}

void CHelpWindow::ShowPage(std::optional<DWORD> contextId)
{
    const CHelpFile::Page* page = contextId ? m_help.Topic(*contextId) : nullptr;
    // An id without a topic is stored as nullopt, so ShownContextId tells what is really shown and
    // not what was asked for.
    m_shownId = page ? contextId : std::nullopt;
    QString html;
    if (page) {
        // Titles are plain text and are escaped; the body is HTML already and goes in as it is.
        html = "<h2>" + page->strTitle.toHtmlEscaped() + "</h2>" + page->strBody +
               "<p><a href=\"index:\">" + m_help.Index().strTitle.toHtmlEscaped() + "</a></p>";
    } else {
        page = &m_help.Index();
        html = "<h2>" + page->strTitle.toHtmlEscaped() + "</h2>" + page->strBody + "<ul>";
        // The windows' and dialogs' topics, by title.
        std::vector<std::pair<QString, DWORD>> listed;
        for (const auto& [id, topic] : m_help.Topics())
            if (topic.bListed)
                listed.emplace_back(topic.strTitle, id);
        std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
        // The title is filled in last, so a "%1" inside a title is not taken for a placeholder by
        // a later arg.
        for (const auto& [title, id] : listed)
            html += QString("<li><a href=\"%1:%2\">%3</a></li>")
                        .arg(kTopicScheme)
                        .arg(id)
                        .arg(title.toHtmlEscaped());
        html += "</ul>";
    }
    setWindowTitle(page->strTitle);
    m_pBrowser->setHtml(html);
    // Asked for in a modal dialog, help stands over the dialog: a window outside it would take
    // no input, not even its close box, until the dialog ends.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != parentWidget())
        setParent(modal, Qt::Window);
    // setParent hides a widget, so showing must come after it.
    show();
    raise();
    activateWindow();
}

QString CHelpWindow::PageTitle() const
{
    return windowTitle();
}

QString CHelpWindow::PageText() const
{
    return m_pBrowser->toPlainText();
}
