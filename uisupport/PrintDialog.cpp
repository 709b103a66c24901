/*
 * Gives the print dialog's browse button, found by its Qt object name, an accessible name.
 */
#include "uisupport/PrintDialog.h"

#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/UiSupportIds.h"

#include <QAbstractButton>
#include <QDialog>

void NamePrintDialogControls(QDialog& dialog, const CResourceModuleStack& resources)
{
    auto* browse = dialog.findChild<QAbstractButton*>("fileBrowser");
    // A name already set is kept, so a second call changes nothing.
    if (!browse || !browse->accessibleName().isEmpty())
        return;
    if (auto text = resources.Current().LoadString(IDS_PRINT_OUTPUT_BROWSE))
        browse->setAccessibleName(QString::fromStdString(*text));
}
