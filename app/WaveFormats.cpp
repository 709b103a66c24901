/*
 * Offers the sound layer's recording format names to the settings, as a default name and as a
 * filled combo box.
 */
#include "app/WaveFormats.h"

#include "platform/sound/RecordFormat.h"

#include <QComboBox>

BOOL GetDefaultWaveFormatName(std::string& strName)
{
    // An empty quality records in the sound layer's default format.
    strName = kx::sound::qualityName(kx::sound::recordFormatForQuality(""));
    return TRUE;
}

int FillWaveFormatCombo(QComboBox* pCombo)
{
    if (!pCombo)
        return 0;
    // Clearing first keeps a repeated call from listing the names twice.
    pCombo->clear();
    int added = 0;
    for (const std::string& name : kx::sound::recordQualityNames()) {
        pCombo->addItem(QString::fromStdString(name));
        ++added;
    }
    return added;
}
