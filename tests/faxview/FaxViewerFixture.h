// The fax viewer's tests: fax files made here through the imaging layer's writer, a real
// document and view over them on the offscreen platform with the shipped resource module, and
// the mouse driven by events sent to the view.
#pragma once

#include "faxview/CFaxDocument.h"
#include "faxview/CFaxView.h"
#include "faxview/CFaxViewApp.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/kxhelp/CKxHelpSettings.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class FaxViewerTest : public testing::Test
{
protected:
    FaxViewerTest();
    ~FaxViewerTest() override;

    std::string Path(const std::string& name) const;
    // The settings and the process's resource modules, as the application gives them.
    CFaxViewApp App();
    // A fax whose page k (from 1) carries k black squares in its top left corner (its marker).
    std::string WriteFax(const std::string& name, const std::vector<kx::FaxResolution>& pages,
                         int lines = 600);
    static int Marker(const QImage& page);
    // The pages of a fax file as libtiff reads them; empty when it cannot be read.
    static std::vector<QImage> ReadPages(const std::string& path);
    static bool IsBlack(const QImage& page, QPoint point);

    // Opens the file in a document with one view; FALSE when the first page cannot be shown.
    bool Open(const std::string& path);
    void Close();
    CFaxDocument& Doc() { return *m_pDoc; }
    CFaxView& View() { return *m_pView; }
    int CurrentMarker() const;
    // Adds an annotation in page coordinates to the current page.
    CMarkupObject& AddObject(MarkupKind kind, QPoint first, QPoint second);

    // The left button at window positions of the view's page area.
    void Press(QPoint point, Qt::MouseButton button = Qt::LeftButton);
    void Move(QPoint point, Qt::MouseButtons buttons = Qt::LeftButton);
    void Release(QPoint point, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(QPoint point);
    void Drag(QPoint from, QPoint to);

    QTemporaryDir m_dir;
    CKxHelpSettings m_settings;
    bool m_bModule = false;
    std::unique_ptr<CFaxDocument> m_pDoc;
    std::unique_ptr<CFaxView> m_pView;
};
