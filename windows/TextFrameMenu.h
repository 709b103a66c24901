// The private menu of a text editor child window in the message viewer: the viewer's menu bar
// with the editor's pop-ups put in after the viewer's first item, in the editor's order. Items
// of the editor's menu that open no pop-up are left out, and the pop-ups after them keep their
// own positions (pop-up i of the editor's menu goes to position i + 1). Null when the viewer has
// no menu to copy; the caller owns the result.
#pragma once

#include "platform/win/ui/CMenu.h"

#include <memory>

std::unique_ptr<CMenu> ComposeTextFrameMenu(const CMenu* pViewerMenu, const CMenu& editorMenu);
