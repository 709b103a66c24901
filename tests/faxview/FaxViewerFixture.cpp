/*
 * Builds fax files whose pages can be told apart by counting black squares, shows them in a real
 * document and view, and feeds the view mouse events. WriteFax draws the squares and Marker counts
 * them, so a test can follow a page through deletion, saving or printing. Open must succeed before
 * the view, the current page or the mouse helpers are used. Document and view are torn down view
 * first, and both go before the resource library is freed.
 */
#include "FaxViewerFixture.h"

#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "platform/resources/CResourceModuleStack.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

using namespace kx;

namespace {

// Squares start every 60 pels, which leaves 20 white pels between neighbours; without that gap
// Marker would count them as one run.
constexpr int kSquare = 40;

// sendEvent delivers synchronously, so the view has handled the event on return. The button is the
// one that caused the event, the buttons those held down after it.
void SendMouse(QWidget* target, QEvent::Type type, QPoint point, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(point), target->mapToGlobal(QPointF(point)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

FaxViewerTest::FaxViewerTest()
    : m_bModule(CResourceModuleStack::Process().LoadResourceLibrary("kexora.kxr"))
{
}

FaxViewerTest::~FaxViewerTest()
{
    // The document and view were built with the resource modules, so they go before the library is
    // freed. It is freed only if the constructor loaded it.
    Close();
    if (m_bModule)
        CResourceModuleStack::Process().FreeResourceLibrary();
}

CFaxViewApp FaxViewerTest::App()
{
    return {m_settings, CResourceModuleStack::Process()};
}

std::string FaxViewerTest::Path(const std::string& name) const
{
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
}

std::string FaxViewerTest::WriteFax(const std::string& name,
                                    const std::vector<FaxResolution>& pages, int lines)
{
    std::vector<QImage> images;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        QImage page = CFaxImage::Blank(pages[k], lines);
        QPainter painter(&page);
        for (std::size_t i = 0; i <= k; ++i)
            painter.fillRect(20 + 60 * static_cast<int>(i), 20, kSquare, kSquare, Qt::black);
        painter.end();
        images.push_back(page);
    }
    const std::string path = Path(name);
    EXPECT_TRUE(CFaxTiffWriter::Write(QString::fromStdString(path), images, FaxCompression::G4));
    return path;
}

int FaxViewerTest::Marker(const QImage& page)
{
    // Counts the changes from white to black along row 40, which cuts through squares covering
    // rows 20 to 59. An annotation crossing that row within the first 1000 columns would be
    // counted too.
    int runs = 0;
    bool black = false;
    for (int x = 0; x < 1000 && x < page.width(); ++x) {
        const bool here = IsBlack(page, QPoint(x, 40));
        if (here && !black)
            ++runs;
        black = here;
    }
    return runs;
}

bool FaxViewerTest::IsBlack(const QImage& page, QPoint point)
{
    return qGray(page.pixel(point)) < 128;
}

std::vector<QImage> FaxViewerTest::ReadPages(const std::string& path)
{
    std::vector<QImage> pages;
    auto reader = CFaxTiffReader::Open(QString::fromStdString(path));
    if (!reader)
        return pages;
    for (int n = 0; n < reader.value()->PageCount(); ++n) {
        auto page = reader.value()->ReadPage(n);
        // One unreadable page empties the whole result, so a damaged file cannot pass for a
        // shorter fax.
        if (!page)
            return {};
        pages.push_back(page.value());
    }
    return pages;
}

bool FaxViewerTest::Open(const std::string& path)
{
    // If the document cannot be opened no view is made, so View() may be used only after a
    // successful Open.
    Close();
    m_pDoc = std::make_unique<CFaxDocument>(App());
    if (!m_pDoc->OnOpenDocument(path))
        return false;
    m_pView = std::make_unique<CFaxView>(m_pDoc.get());
    m_pView->resize(800, 600);
    m_pView->show();
    return m_pView->OnInitialUpdate();
}

void FaxViewerTest::Close()
{
    // The view holds a plain pointer to the document and has to go first.
    m_pView.reset();
    m_pDoc.reset();
}

int FaxViewerTest::CurrentMarker() const
{
    CFaxPage* page = m_pDoc->GetCurrentPage();
    return page ? Marker(page->m_image) : -1;
}

CMarkupObject& FaxViewerTest::AddObject(MarkupKind kind, QPoint first, QPoint second)
{
    auto object = std::make_unique<CMarkupObject>(kind, first);
    object->second = second;
    object->Normalize();
    // The object lives on the heap, so this reference stays valid when the list grows, until the
    // markup drops the object.
    CMarkupObject& added = *object;
    m_pDoc->GetCurrentMarkup()->m_Objects.push_back(std::move(object));
    return added;
}

void FaxViewerTest::Press(QPoint point, Qt::MouseButton button)
{
    SendMouse(m_pView->viewport(), QEvent::MouseButtonPress, point, button, button);
}

void FaxViewerTest::Move(QPoint point, Qt::MouseButtons buttons)
{
    SendMouse(m_pView->viewport(), QEvent::MouseMove, point, Qt::NoButton, buttons);
}

void FaxViewerTest::Release(QPoint point, Qt::MouseButton button)
{
    SendMouse(m_pView->viewport(), QEvent::MouseButtonRelease, point, button, Qt::NoButton);
}

void FaxViewerTest::DoubleClick(QPoint point)
{
    // Follows the order in which Qt delivers a double click: press, release, double click,
    // release.
    Press(point);
    Release(point);
    SendMouse(m_pView->viewport(), QEvent::MouseButtonDblClick, point, Qt::LeftButton,
              Qt::LeftButton);
    Release(point);
}

void FaxViewerTest::Drag(QPoint from, QPoint to)
{
    Press(from);
    Move((from + to) / 2);
    Move(to);
    Release(to);
}
