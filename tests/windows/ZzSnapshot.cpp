/*
 * Draws several dialogs and the text editor and saves each as a PNG under /tmp/shot21, to be
 * looked at: no picture is compared with another. Each test loads the resource module first and
 * fills the window with sample values. For a dialog it then queues a zero timer and calls DoModal;
 * the timer fires inside the modal loop, takes the picture and ends the dialog, which lets DoModal
 * return.
 */
#include "resources/module/DialogIds.h"
#include "tests/uisupport/UiTestFixture.h"
#include "windows/CDateTimeDlg.h"
#include "windows/CIntlSettings.h"

#include <QDateTime>
#include <QTimer>

TEST(ZzSnapshot, Dialogs)
{
    ScopedModule module("kexora.kxr");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (int i = 0; i < 2; ++i) {
        // Installed before the dialog is built. The 19th cannot be a month, so the two orders are
        // easy to tell apart: 12/19/26 in the first picture, 19.12.26 in the second.
        CIntlSettings::Install(
            i ? CIntlSettings::Values{{"iTime", "1"}, {"sShortDate", "dd.MM.yy"}, {"sDate", "."}}
              : CIntlSettings::Values{{"sShortDate", "M/d/yy"}, {"sDate", "/"}});
        CDateTimeDlg dlg;
        dlg.m_time = CTime(QDateTime(QDate(2026, 12, 19), QTime(14, 5)).toSecsSinceEpoch());
        // Capturing by reference works because DoModal keeps this scope alive until the timer has
        // run.
        QTimer::singleShot(0, [&] {
            dlg.GetWidget()->grab().save(QString("/tmp/shot21/datetime%1.png").arg(i));
            dlg.EndDialog(2);
        });
        dlg.DoModal();
    }
}
#include "windows/CPasswordDlg.h"
TEST(ZzSnapshot, Password)
{
    ScopedModule module("kexora.kxr");
    for (int i = 0; i < 2; ++i) {
        // password0.png shows the Verify mode, password1.png the Change mode.
        CPasswordDlg dlg(nullptr, i ? CPasswordDlg::Mode::Change : CPasswordDlg::Mode::Verify);
        dlg.m_strTitle = "Password for Ann";
        QTimer::singleShot(0, [&] {
            dlg.GetWidget()->grab().save(QString("/tmp/shot21/password%1.png").arg(i));
            dlg.EndDialog(2);
        });
        dlg.DoModal();
    }
}
#include "windows/CReplyAddressDlg.h"
TEST(ZzSnapshot, Reply)
{
    ScopedModule module("kexora.kxr");
    CReplyAddressDlg dlg;
    dlg.m_strName = "Ann Lee";
    dlg.m_strNumber = "+1 (206) 555-1234";
    QTimer::singleShot(0, [&] {
        dlg.GetWidget()->grab().save("/tmp/shot21/reply.png");
        dlg.EndDialog(2);
    });
    dlg.DoModal();
}
#include "windows/CAddToPhoneBookDlg.h"
TEST(ZzSnapshot, AddBook)
{
    ScopedModule module("kexora.kxr");
    CAddToPhoneBookDlg dlg;
    dlg.m_strFirstName = "Ann";
    QTimer::singleShot(0, [&] {
        dlg.GetWidget()->grab().save("/tmp/shot21/addbook.png");
        dlg.EndDialog(2);
    });
    dlg.DoModal();
}
#include "windows/CRichTextEdit.h"
#include "windows/CWordPadView.h"
TEST(ZzSnapshot, Editor)
{
    ScopedModule module("kexora.kxr");
    CWordPadView view;
    ASSERT_TRUE(view.Create("/tmp/shot21/x.rtf", CWordPadView::Access::Editable));
    // The editor is not modal, so it is sized, filled and grabbed directly without a timer.
    view.GetWidget()->resize(400, 200);
    view.GetEdit()->setHtml(
        "<b>Dear Ann,</b><p>the fax about the <i>meeting</i> is attached. <s>Old</s> text.</p>");
    view.GetWidget()->grab().save("/tmp/shot21/editor.png");
}
