// The labels of Qt's own file dialog for screen readers: its "Look in:" and "Files of type:"
// labels name their drop-down lists, which the accessibility bus would otherwise name by their
// current choice. For a dialog that does not use the desktop's native one.
#pragma once

class QFileDialog;

void LabelFileDialogLists(QFileDialog& dialog);
