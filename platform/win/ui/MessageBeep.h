// MessageBeep: the one warning sound of the controls and dialogs (a refused key, a full field).
//
// The sound is the desktop's bell. The process counts the beeps it made, so a test can tell a
// refused key that beeps from one that is dropped in silence.
#pragma once

#include "platform/base/WinTypes.h"

// uType: the sound's kind, an MB_ICON* value of MessageBoxPresenter.h.
BOOL MessageBeep(UINT uType);
// How many times MessageBeep sounded in this process.
int MessageBeepCount();
