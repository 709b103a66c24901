// CSoundBar: the playback bar of a message viewer whose message holds a sound: Play and Stop,
// and the position of the sound as it plays on the phone panel, with the time played and the
// sound's length.
//
// The viewer creates it in its window when the message has a sound part and calls Update from
// its timer; the bar finds the sound part anew each time (find), since the part may go while the
// viewer stands. The window owns the widgets.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>

class CAudio;
class CResourceModuleStack;
class QString;
class QAction;
class QLabel;
class QMainWindow;
class QSlider;
class QToolBar;

class CSoundBar
{
public:
    // The bar's texts come from the resource modules.
    explicit CSoundBar(const CResourceModuleStack& resources) : m_resources(resources) {}

    // Creates the bar at the top of window; FALSE when it already exists.
    BOOL Create(QMainWindow& window, std::function<CAudio*()> find);
    // The buttons and the position follow the sound: its time played while it plays, else its
    // start; without a sound part the bar is disabled.
    void Update();
    QToolBar* GetWidget() const { return m_pBar; }

private:
    void Command(UINT nID);
    QString TimeText(DWORD playedSeconds, DWORD lengthSeconds) const;

    const CResourceModuleStack& m_resources;
    std::function<CAudio*()> m_find;
    QToolBar* m_pBar = nullptr;
    QAction* m_pPlay = nullptr;
    QAction* m_pStop = nullptr;
    QSlider* m_pPosition = nullptr;
    QLabel* m_pTime = nullptr;
};
