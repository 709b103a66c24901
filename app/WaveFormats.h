// The sound formats a recording can be made in, for the recording settings and the panel.
//
// They are the formats the sound layer records (platform/sound: 8 kHz mono WAV in 16-bit PCM,
// A-law, mu-law and GSM 6.10), under the names the settings store as a mailbox's record quality.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class QComboBox;

// The name of the format recordings use when none is chosen. TRUE: the sound layer always has
// one.
BOOL GetDefaultWaveFormatName(std::string& strName);
// Empties the combo box and adds every format's name in the sound layer's order; answers how many
// were added.
int FillWaveFormatCombo(QComboBox* pCombo);
