// The program's file dialogs: open an existing file (BrowseForFile), save under a name proposed
// with a free number (SaveFileAs), and choose a fax cover page with a thumbnail of the selected
// one (BrowseCoverPage). Each is described by one resource string of four parts separated by
// "|": prefix, default extension, initial file name, filter (the filter keeps its own bars). A
// description with fewer parts shows no dialog and answers FALSE; otherwise the answer is TRUE,
// and the path holds the chosen file only after OK.
//
// The dialogs are Qt's own (not the desktop's), so that the cover-page dialog can show its
// thumbnail and refuse a file that is no cover page.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CResourceModuleStack;
class CSettings;
class QWidget;

// The descriptions, titles and prefixes are strings of the stack's current module.
BOOL BrowseForFile(const CResourceModuleStack& resources, QWidget* parent,
                   const std::string& initialDir, UINT descriptionId, UINT titleId, int helpContext,
                   std::string& path);
// An empty path proposes prefix + the first free number + the default extension in the
// directory; prefixId 0 takes the description's prefix.
BOOL SaveFileAs(const CResourceModuleStack& resources, QWidget* parent,
                const std::string& initialDir, UINT descriptionId, UINT titleId, int helpContext,
                std::string& path, UINT prefixId = 0);
// Starts in the directory the last cover page came from (the product key's "FcpeWorkingDir"),
// else in the given one; a path that names no file is emptied.
BOOL BrowseCoverPage(const CSettings& settings, const CResourceModuleStack& resources,
                     QWidget* parent, const std::string& initialDir, UINT descriptionId,
                     UINT titleId, int helpContext, std::string& path);

// The help context of the file dialog running now (0 when none runs).
int CurrentFileDialogHelpContext();
