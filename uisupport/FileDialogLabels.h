// Qt's own file dialog made readable, for a dialog that does not use the desktop's native one:
// its "Look in:" and "Files of type:" labels name their drop-down lists for screen readers, which
// the accessibility bus would otherwise name by their current choice, and its list's dates are
// shown whole.
#pragma once

class QFileDialog;

void LabelFileDialogLists(QFileDialog& dialog);
// Widens the list's Date Modified column to the dates of the system's locale (Qt sizes it for a
// shorter form than many locales write); the Name column takes the rest of the list's width.
void FitFileDialogColumns(QFileDialog& dialog);
