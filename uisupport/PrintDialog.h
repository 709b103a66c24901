// The system's print dialog as the product shows it: Qt's dialog leaves its button that browses
// for the output file captioned "..." alone, which a screen reader cannot say; it gets the name
// of its string in the resource module.
#pragma once

class CResourceModuleStack;
class QDialog;

// Names the controls of a print dialog (a QPrintDialog) that have no name of their own, in texts
// of the stack's current module; call it before the dialog is shown.
void NamePrintDialogControls(QDialog& dialog, const CResourceModuleStack& resources);
