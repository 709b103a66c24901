/*
 * Builds a tool bar with two buttons, a position slider and a time label, and keeps them in step
 * with a sound that it looks up through a callback. Update derives every state from that sound,
 * and both creation and the button commands end with it. The buttons' actions call back into this
 * object, so it has to live as long as they can be triggered.
 */
#include "windows/CSoundBar.h"

#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CAudio.h"
#include "windows/ResourceText.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

BOOL CSoundBar::Create(QMainWindow& window, std::function<CAudio*()> find)
{
    if (m_pBar)
        return FALSE;
    m_find = std::move(find);
    const QString title =
        QString::fromStdString(LoadResourceText(m_resources, IDS_SOUND_BAR_TITLE));
    m_pBar = new QToolBar(title, &window);
    m_pBar->setObjectName(QStringLiteral("SoundBar"));
    m_pBar->setAccessibleName(title);
    m_pBar->setMovable(false);
    m_pBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle* style = QApplication::style();
    m_pPlay =
        m_pBar->addAction(style->standardIcon(QStyle::SP_MediaPlay),
                          QString::fromStdString(LoadResourceText(m_resources, IDS_SOUND_BAR_PLAY)),
                          [this] { Command(ID_SOUND_PLAY); });
    m_pStop =
        m_pBar->addAction(style->standardIcon(QStyle::SP_MediaStop),
                          QString::fromStdString(LoadResourceText(m_resources, IDS_SOUND_BAR_STOP)),
                          [this] { Command(ID_SOUND_STOP); });
    m_pBar->addSeparator();
    // The position shows how far the sound has played; the panel plays it from the start.
    m_pPosition = new QSlider(Qt::Horizontal, m_pBar);
    m_pPosition->setAccessibleName(
        QString::fromStdString(LoadResourceText(m_resources, IDS_SOUND_BAR_POSITION)));
    // The slider is only an indicator, so the user cannot drag it.
    m_pPosition->setEnabled(false);
    m_pPosition->setMinimumWidth(160);
    m_pBar->addWidget(m_pPosition);
    m_pTime = new QLabel(m_pBar);
    m_pTime->setContentsMargins(8, 0, 8, 0);
    m_pBar->addWidget(m_pTime);
    window.addToolBar(Qt::TopToolBarArea, m_pBar);
    Update();
    return TRUE;
}

void CSoundBar::Update()
{
    if (!m_pBar)
        return;
    CAudio* sound = m_find ? m_find() : nullptr;
    // Without a sound, length and position both become zero. A sound that is not playing has no
    // position, which is different from a position of 0 at its very start.
    const DWORD length = sound ? sound->m_nDuration : 0;
    const auto played = sound ? sound->GetPlaybackPosition() : std::nullopt;
    // The position comes in milliseconds and the length in seconds. With 61500 played of 75, this
    // gives 61; with 61500 of 60, it is held at 60 so the display never runs past the end.
    const DWORD playedSeconds = std::min<DWORD>(played.value_or(0) / 1000, length);
    // At most one button is enabled: Play for a sound that is not playing, Stop while there is a
    // position.
    m_pPlay->setEnabled(sound != nullptr && !played);
    m_pStop->setEnabled(played.has_value());
    // The range has to be set before the value, because a slider clips its value to the range it
    // has at that moment.
    m_pPosition->setRange(0, int(length));
    m_pPosition->setValue(int(playedSeconds));
    m_pTime->setText(TimeText(playedSeconds, length));
}

void CSoundBar::Command(UINT nID)
{
    if (CAudio* sound = m_find ? m_find() : nullptr) {
        int result = 0;
        sound->OnCommand(nID, &result);
    }
    // The bar is refreshed even when no sound was found, so buttons left over from a vanished
    // sound go grey.
    Update();
}

QString CSoundBar::TimeText(DWORD playedSeconds, DWORD lengthSeconds) const
{
    // Both times are split into minutes and seconds: 61 of 75 seconds passes 1, 1, 1 and 15. If
    // the text cannot be formatted, the label stays empty.
    const auto text = m_resources.Current().FormatString(
        IDS_SOUND_BAR_TIME,
        {playedSeconds / 60, playedSeconds % 60, lengthSeconds / 60, lengthSeconds % 60});
    return text ? QString::fromStdString(text.value()) : QString();
}
