#include "uisupport/FileDialogLabels.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>

void LabelFileDialogLists(QFileDialog& dialog)
{
    for (const char* list : {"lookIn", "fileType"}) {
        auto* label = dialog.findChild<QLabel*>(QString(list) + "Label");
        auto* combo = dialog.findChild<QComboBox*>(QString(list) + "Combo");
        if (label && combo && !label->buddy())
            label->setBuddy(combo);
    }
}
