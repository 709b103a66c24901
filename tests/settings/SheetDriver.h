// Drives a running property sheet as the user meets it: its tabs, the controls of the page
// shown and of the sheet itself.
#pragma once

#include "platform/win/ui/CDialogControls.h"
#include "settings/COptionsHost.h"
#include "settings/COptionsPropertySheet.h"
#include "settings/CSettingsApp.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// The running sheet, as the user meets it.
class SheetDriver
{
public:
    explicit SheetDriver(QWidget& sheet) : m_sheet(sheet) {}

    // Shows the page with that tab caption; false when the shown page refused to be left.
    bool Page(const QString& caption)
    {
        auto* tabs = m_sheet.findChild<QTabBar*>();
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->tabText(i).remove('&') == caption) {
                tabs->setCurrentIndex(i);
                return tabs->currentIndex() == i;
            }
        ADD_FAILURE() << "no page " << caption.toStdString();
        return false;
    }
    QStringList Captions() const
    {
        QStringList captions;
        auto* tabs = m_sheet.findChild<QTabBar*>();
        for (int i = 0; tabs && i < tabs->count(); ++i)
            captions << tabs->tabText(i).remove('&');
        return captions;
    }
    // A control of the page shown, or of the sheet itself.
    QWidget* Control(int id) const
    {
        if (QWidget* own = CDialogControls::FindControl(&m_sheet, static_cast<WORD>(id)))
            return own;
        for (QWidget* page : m_sheet.findChildren<QWidget*>())
            if (page->isVisible())
                if (QWidget* control = CDialogControls::FindControl(page, static_cast<WORD>(id)))
                    return control;
        return nullptr;
    }
    std::string Text(int id) const { return CDialogControls::GetText(Control(id)).toStdString(); }
    bool Checked(int id) const
    {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        return button && button->isChecked();
    }
    bool Enabled(int id) const { return Control(id) && Control(id)->isEnabled(); }
    void Type(int id, const std::string& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(Control(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromStdString(text));
    }
    void Click(int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    void Check(int id, bool on)
    {
        if (Checked(id) != on)
            Click(id);
    }
    bool IsOpen() const { return m_sheet.isVisible(); }
    // The control that has (or last had) the focus in the sheet.
    int FocusId() const { return CDialogControls::ControlId(m_sheet.focusWidget()); }

private:
    QWidget& m_sheet;
};

// Runs a modal sheet opened by `open`; the script drives it once it is up, and Cancel ends a
// sheet the script left open.
template <class Open>
INT_PTR RunModalSheet(Open open, const std::function<void(SheetDriver&)>& script)
{
    QTimer::singleShot(0, [&] {
        QWidget* sheet = nullptr;
        ASSERT_TRUE(kx::test::waitFor([&] {
            sheet = QApplication::activeModalWidget();
            return sheet && sheet->findChild<QTabBar*>();
        }));
        SheetDriver driver(*sheet);
        script(driver);
        if (driver.IsOpen())
            driver.Click(IDCANCEL);
    });
    return open();
}

inline INT_PTR RunOptionsSheet(COptionsHost& host, const CSettingsApp& app,
                               const std::function<void(SheetDriver&)>& script)
{
    return RunModalSheet([&] { return COptionsPropertySheet::Run(host, app); }, script);
}
