// Test helper: stands in for the user at the pop-up menus the program opens while it lives. Each
// time a pop-up menu (a QMenu, the one the program's TrackPopupMenu shows) opens, it notes the
// command ids the menu offers (those of its sub-menus too) and where the menu stands, then clicks
// the item whose command id is `pick`, opening its sub-menu first, or, when that item is not there
// or is grayed, presses Escape, as a user would.
#pragma once

#include "platform/base/WinTypes.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace kx::test {

class PopupMenuUser : public QObject
{
public:
    PopupMenuUser() { qApp->installEventFilter(this); }
    ~PopupMenuUser() override { qApp->removeEventFilter(this); }
    PopupMenuUser(const PopupMenuUser&) = delete;
    PopupMenuUser& operator=(const PopupMenuUser&) = delete;

    UINT pick = 0;           // the command to choose; 0 chooses nothing
    int shown = 0;           // how many menus opened
    std::vector<UINT> items; // the commands of the last menu, sub-menus' in their place
    QPoint at;               // where the last menu stood, in global coordinates

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        // A sub-menu opens while the user is at its menu already.
        if (event->type() == QEvent::Show && menu && !m_acting) {
            m_acting = true;
            QTimer::singleShot(0, this, [this, open = QPointer<QMenu>(menu)] {
                if (open && open->isVisible())
                    Use(*open);
                m_acting = false;
            });
        }
        return false;
    }

private:
    static void AddIds(const QMenu& menu, std::vector<UINT>& ids)
    {
        for (const QAction* action : menu.actions()) {
            if (action->menu())
                AddIds(*action->menu(), ids);
            else if (!action->isSeparator())
                ids.push_back(action->data().toUInt());
        }
    }

    static bool Offers(const QMenu& menu, UINT id)
    {
        std::vector<UINT> ids;
        AddIds(menu, ids);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    static void Click(QMenu& menu, QAction* action)
    {
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
    }

    void Use(QMenu& root)
    {
        // The test platform gives a pop-up the focus as it shows; the user acts once it has it,
        // so that the focus going back to its owner comes after the menu, as on a desktop.
        waitFor([&root] { return QGuiApplication::focusWindow() == root.windowHandle(); });
        ++shown;
        items.clear();
        AddIds(root, items);
        at = root.pos();
        std::vector<QPointer<QMenu>> open{&root};
        while (pick != 0) {
            QMenu& menu = *open.back();
            QAction* next = nullptr;
            for (QAction* action : menu.actions()) {
                if ((action->menu() && Offers(*action->menu(), pick)) ||
                    (!action->menu() && !action->isSeparator() && action->data().toUInt() == pick))
                    next = action;
            }
            if (!next || !next->isEnabled())
                break;
            if (!next->menu()) {
                Click(menu, next);
                return;
            }
            Click(menu, next);
            QMenu* sub = next->menu();
            if (!waitFor([sub] { return sub->isVisible(); }))
                break;
            open.push_back(sub);
        }
        // Nothing to choose: Escape closes the open menus from the innermost out.
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (*it && (*it)->isVisible())
                QTest::keyClick(it->data(), Qt::Key_Escape);
    }

    bool m_acting = false;
};

} // namespace kx::test
