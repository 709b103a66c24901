/*
 * Shows a centred frameless window with a picture, a frame and texts from a dialog template.
 * CreateAndShow chooses the picture and size, creates the widget and waits until it is exposed;
 * paint messages then run through WindowProc to Paint and DrawTextFields. The texts are read at
 * each paint, so a string changed later appears only with the next repaint. Close counts its
 * minimum time from the moment CreateAndShow stored.
 */
#include "uisupport/CSplashScreenWnd.h"

#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/Wait.h"
#include "platform/win/ui/CDialogTemplateReader.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/InputMessages.h"
#include "uisupport/BitmapHelpers.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <charconv>
#include <utility>

namespace {

// The frame drawn round the picture, in pixels.
constexpr int kFrame = 1;
// How long the start waits for the window manager to map the splash before it goes on.
constexpr std::chrono::milliseconds kExposeDeadline{2000};
// The font of plain texts.
constexpr int kDefaultHeight = 12;
constexpr int kLightWeight = 300;

// Makes the window's module current for a read and the previous one current again after it.
class ModuleScope
{
public:
    ModuleScope(CResourceModuleStack& resources, std::shared_ptr<const CResourceModule> module)
        : m_resources(resources)
    {
        m_resources.PushModule(std::move(module));
    }
    ~ModuleScope() { m_resources.FreeResourceLibrary(); }
    // A copy would free the module a second time after a single push.
    ModuleScope(const ModuleScope&) = delete;
    ModuleScope& operator=(const ModuleScope&) = delete;

private:
    CResourceModuleStack& m_resources;
};

// Reads leading digits and ignores what follows: "12pt" gives 12. Empty text, letters and numbers
// too large for an int leave the initial 0.
int readNumber(std::string_view text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QFont fontOf(const CSplashScreenWnd::TextField& field)
{
    QFont font = QGuiApplication::font();
    if (!field.strFace.empty())
        font.setFamily(QString::fromStdString(field.strFace));
    // Qt needs a pixel size above zero, so a zero or negative height takes the default.
    font.setPixelSize(field.nHeight > 0 ? field.nHeight : kDefaultHeight);
    font.setWeight(field.nWeight >= 700   ? QFont::Bold
                   : field.nWeight <= 300 ? QFont::Light
                                          : QFont::Normal);
    return font;
}

// Light text over a dark part of the picture, dark text over a light one.
QColor textColourOver(const QImage& picture, const QRect& rect)
{
    // Clipped to the picture, because pixel() may only be asked for points inside it.
    const QRect area = rect.intersected(picture.rect());
    if (area.isEmpty())
        return Qt::black;
    qint64 total = 0;
    qint64 count = 0;
    // Samples a grid in place of every pixel. An area of 160 x 24 gives step 3, so 8 rows of 54
    // samples. The lower bound of 1 keeps the loops moving when a side is shorter than 8 pixels.
    const int step = std::max(1, std::min(area.width(), area.height()) / 8);
    for (int y = area.top(); y <= area.bottom(); y += step) {
        for (int x = area.left(); x <= area.right(); x += step) {
            total += qGray(picture.pixel(x, y));
            ++count;
        }
    }
    // The area is not empty, so at least one sample was counted and the division is valid.
    return total / count < 128 ? QColor(236, 238, 242) : QColor(24, 26, 30);
}

} // namespace

// Splits at commas into at most five parts and drops what follows a fifth comma.
// "~ProductName,Arial,24,B" gives the name "~ProductName", the face "Arial", height 24 and weight
// 700, with the character set left at 0.
std::optional<CSplashScreenWnd::TextField> CSplashScreenWnd::ParseTextField(std::string_view text)
{
    if (text.empty() || text.front() != '~')
        return std::nullopt;
    TextField field;
    std::string_view parts[5];
    std::size_t count = 0;
    while (count < 5) {
        const std::size_t comma = text.find(',');
        parts[count++] = text.substr(0, comma);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    field.strName = std::string(parts[0]);
    if (count > 1)
        field.strFace = std::string(parts[1]);
    if (count > 2)
        field.nHeight = readNumber(parts[2]);
    // Only the first letter counts, in upper case: "Bold" gives 700, while "b" or a number gives
    // 400.
    if (count > 3 && !parts[3].empty())
        field.nWeight = parts[3].front() == 'B' ? 700 : parts[3].front() == 'L' ? 300 : 400;
    if (count > 4)
        field.nCharset = readNumber(parts[4]);
    return field;
}

CSplashScreenWnd::CSplashScreenWnd(CResourceModuleStack& resources, const char* pszModuleFile)
    : m_resources(resources)
{
    // The skin names its module by file name alone, found where every module is found.
    if (pszModuleFile && *pszModuleFile) {
        if (auto module = CResourceModule::Open(CResourceModuleLocator::Resolve(pszModuleFile)))
            m_pModule = std::move(module).value();
    }
    // Reached without a module name and also after a failed open. The shared pointer keeps the
    // module alive for this window, whatever the stack does later.
    if (!m_pModule)
        m_pModule = m_resources.CurrentShared();
}

CSplashScreenWnd::~CSplashScreenWnd()
{
    // Destroyed here, while this class's WindowProc is still the override in force; in the base
    // destructor it no longer would be.
    if (IsWindow())
        DestroyWindow();
}

BOOL CSplashScreenWnd::CreateAndShow(UINT nPictureId, CWnd* pParent, const char* pszPictureFile)
{
    // Cleared first, so that a second call cannot show the picture of an earlier one.
    m_picture = QImage();
    m_pictureSize = QSize(480, 360);
    bool bFromFile = false;
    if (pszPictureFile && *pszPictureFile) {
        // A file whose size can be read decides the window's size, even if its picture then
        // fails to load; one that cannot be read at all gives way to the bitmap resource.
        QImageReader reader(QString::fromLocal8Bit(pszPictureFile));
        if (const QSize size = reader.size(); size.isValid()) {
            bFromFile = true;
            m_pictureSize = size;
            // If this fails, the picture stays null at the size already known and Paint fills the
            // area with a plain colour.
            m_picture = reader.read();
        }
    }
    if (!bFromFile) {
        // Decoded straight to the form it is drawn in: the splash is the first picture of a start.
        if (auto dib = m_pModule->Find(RT_BITMAP, static_cast<WORD>(nPictureId))) {
            if (QImage picture = DibToRgb32Image(dib.value()); !picture.isNull()) {
                m_picture = std::move(picture);
                m_pictureSize = m_picture.size();
            }
        }
    }
    const std::string strCaption = m_pModule->LoadString(nPictureId).value_or(std::string());

    auto widget = std::make_unique<CMessageWidget>();
    // Kept for the calls after CreateVisible, when the unique_ptr has given the widget away.
    CMessageWidget* raw = widget.get();
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (m_bTopMost)
        flags |= Qt::WindowStaysOnTopHint;
    raw->setWindowFlags(flags);
    // Qt then skips clearing the background before a paint, which holds only as long as Paint
    // covers the whole window.
    raw->setAttribute(Qt::WA_OpaquePaintEvent);
    raw->setFocusPolicy(Qt::StrongFocus);
    raw->setWindowTitle(QString::fromStdString(strCaption));
    // A picture of 480 x 360 makes a window of 482 x 362.
    const QSize size = m_pictureSize + QSize(2 * kFrame, 2 * kFrame);
    raw->setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The screen's origin is added below because a primary screen need not start at 0, 0.
        const QRect area = screen->geometry();
        raw->move(area.x() + (area.width() - size.width()) / 2,
                  area.y() + (area.height() - size.height()) / 2);
    }
    // The flags are passed again because setParent without them would turn the splash into a child
    // inside the parent's window.
    if (auto* parent = dynamic_cast<CWidgetWnd*>(pParent); parent && parent->GetWidget())
        raw->setParent(parent->GetWidget()->window(), flags);
    if (!CreateVisible(std::move(widget), {}))
        return FALSE;
    raw->SetWindow(GetSafeHwnd());
    ShowWindow(SW_SHOWNORMAL);
    raw->activateWindow();
    raw->setFocus();
    // A window manager maps the window a moment after it is shown, and what is drawn before that
    // is lost; the start goes on without the event loop until the splash closes, so the splash
    // waits to be exposed, which paints it.
    const QWindow* window = raw->windowHandle();
    const auto exposed = [window] { return window->isExposed(); };
    // The null test comes first, since the lambda uses the window without checking it. With no
    // native window, or when the deadline passes, the splash is painted directly.
    if (!window || kx::WaitUntilForWindow(GetSafeHwnd(), exposed, kExposeDeadline) !=
                       kx::WaitResult::Satisfied)
        Update();
    // Taken after the wait, so the time before the window was exposed does not count towards
    // Close's minimum.
    m_shown = std::chrono::steady_clock::now();
    return TRUE;
}

BOOL CSplashScreenWnd::Close(std::chrono::milliseconds minimum)
{
    if (IsWindow()) {
        const auto shownFor = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_shown);
        // The condition never holds, so the wait runs its full length: with a minimum of 2000 ms
        // and 1500 ms already shown, it lasts another 500 ms.
        if (shownFor < minimum)
            kx::WaitUntil([] { return false; }, minimum - shownFor);
        DestroyWindow();
    }
    // Frees the picture's pixels; m_pictureSize stays, so GetPictureSize still answers after
    // closing.
    m_picture = QImage();
    return IsWindow() ? FALSE : TRUE;
}

BOOL CSplashScreenWnd::SetTopMost(BOOL bTopMost)
{
    // Stored before the window test, so that a call that returns FALSE still sets the flag
    // CreateAndShow will use.
    m_bTopMost = bTopMost;
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    const bool bVisible = widget->isVisible();
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, bTopMost != FALSE);
    // Changing a window's flags hides it; it comes back where it was, not activated.
    if (bVisible) {
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->show();
        // Reset, so that a later show activates the window as usual.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    return TRUE;
}

BOOL CSplashScreenWnd::SetTextTemplate(WORD nTemplateId)
{
    // Id 0 means no texts. The repaint does nothing while there is no window.
    m_nTemplateId = nTemplateId;
    Update();
    return TRUE;
}

void CSplashScreenWnd::Update()
{
    // repaint draws at once, where QWidget::update would only queue a paint that has to wait for
    // the event loop.
    if (QWidget* widget = GetWidget())
        widget->repaint();
}

LRESULT CSplashScreenWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // The picture covers the window.
        return TRUE;
    case WM_PAINT:
        if (QPainter* painter = PaintParam(wParam))
            Paint(*painter);
        return 0;
    default:
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
}

// Fills the whole window in the frame colour and covers all but the outer pixel with the picture.
// The shift by kFrame makes template positions count from the picture's corner, and the shift back
// returns the painter as it came.
void CSplashScreenWnd::Paint(QPainter& painter)
{
    const QRect outer(QPoint(0, 0), m_pictureSize + QSize(2 * kFrame, 2 * kFrame));
    painter.fillRect(outer, QColor(64, 68, 76));
    painter.translate(kFrame, kFrame);
    if (m_picture.isNull())
        painter.fillRect(QRect(QPoint(0, 0), m_pictureSize), QColor(240, 240, 240));
    else
        painter.drawImage(QPoint(0, 0), m_picture);
    DrawTextFields(painter);
    painter.translate(-kFrame, -kFrame);
}

std::string CSplashScreenWnd::FieldValue(const std::string& strName) const
{
    if (strName == "~ProductName")
        return m_strProductName;
    if (strName == "~ProductVersion")
        return m_strProductVersion;
    if (strName == "~ProductID")
        return m_strProductId;
    if (strName == "~ReleaseType")
        return m_strReleaseType;
    // DrawTextFields asks only for the five names it knows, so what arrives here is
    // "~ReleaseNotes".
    return m_strReleaseNotes;
}

void CSplashScreenWnd::DrawTextFields(QPainter& painter)
{
    if (m_nTemplateId == 0)
        return;
    // Built while the window's module is current and used after the previous one is back; the
    // optional lets the reader outlive that block.
    std::optional<CDialogTemplateReader> reader;
    {
        ModuleScope scope(m_resources, m_pModule);
        reader.emplace(m_nTemplateId);
    }
    QFont plainFont = QGuiApplication::font();
    plainFont.setPixelSize(kDefaultHeight);
    plainFont.setWeight(QFont::Weight(kLightWeight));
    const QImage picture = m_picture.isNull() ? QImage() : m_picture;
    for (int n = 0; n < reader->GetItemCount(); ++n) {
        const DialogField* text = reader->GetItemText(n);
        if (!text || text->text.isEmpty())
            continue;
        const QRect rect(reader->GetItemPos(n), reader->GetItemSize(n));
        const std::string strText = text->text.toStdString();
        QString shown = text->text;
        int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        QFont font = plainFont;
        if (const auto field = ParseTextField(strText)) {
            font = fontOf(*field);
            static constexpr std::string_view kSingleLine[] = {"~ProductName", "~ProductVersion",
                                                               "~ProductID", "~ReleaseType"};
            const bool bKnown = std::find(std::begin(kSingleLine), std::end(kSingleLine),
                                          field->strName) != std::end(kSingleLine) ||
                                field->strName == "~ReleaseNotes";
            // A "~" text with another name is drawn as it stands, commas included, but in the font
            // it names.
            if (bKnown)
                shown = QString::fromStdString(FieldValue(field->strName));
            // Release notes wrap from the top like plain texts; other "~" texts stay on one line,
            // centred in height.
            if (field->strName != "~ReleaseNotes")
                flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        }
        painter.setFont(font);
        // Chosen for each text from the picture under its own rectangle, so one template can mix
        // light and dark texts. Without a picture the background is light, hence the dark pen.
        painter.setPen(picture.isNull() ? QColor(24, 26, 30) : textColourOver(picture, rect));
        // Without clipping, a text larger than its item runs past the rectangle and is not cut
        // off.
        painter.drawText(rect, flags | Qt::TextDontClip, shown);
    }
}
