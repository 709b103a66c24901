// The file work that the fax, document and text parts share: copying or moving a part's file into
// a mailbox's directory under a free name, the extensions of the store's file kinds, the test
// whether a rendition is older than what it was made from, and the transport masks of the parts
// that travel as fax pages. The parts and CMessage call these; the files they make belong to the
// part that takes the returned path.
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>

class CMsgComponent;
class CStoreContext;

namespace componentfiles {

// The extensions of rich-text files and of fax images, from the resource module.
std::string RichTextExtension(const CStoreContext& context);
std::string FaxImageExtension(const CStoreContext& context);
// The path's extension (without the dot); fallback when it has none.
std::string ExtensionOf(const std::string& path, const std::string& fallback);

// Copies source with its times to a free name with the extension in the directory of the
// mailbox; the new path, or nothing when the mailbox cannot be opened or the copy failed (then
// no file is left behind).
std::optional<std::string> CopyIntoMailbox(CStoreContext& context, DWORD mailboxId,
                                           const std::string& source, const std::string& ext);
// The same, and the source is removed once it was copied.
std::optional<std::string> MoveIntoMailbox(CStoreContext& context, DWORD mailboxId,
                                           const std::string& source, const std::string& ext);

// A rendition made from a source file is out of date when the source exists and the rendition
// does not, or the source was written after it.
bool IsRenditionOutOfDate(const std::string& source, const std::string& rendition);

// Fax (2) or a voice number (4) among the transport types: the part travels as fax pages.
inline bool NeedsPages(DWORD transports)
{
    return (transports & 6) != 0;
}

// The fax-utility library's rendering of a document file into a fax image and a plain text, in
// temporary files that the caller moves or removes. Files need no fax printer driver to render.
struct RenderedFiles
{
    int result = 0; // GenerateFaxImages: 0 done, else its failure code
    std::string text;
    std::string image;
};
RenderedFiles RenderFaxImages(const std::string& source, CMsgComponent& component);

// Opens the file in the desktop's program for its type (xdg-open, given the path as its one
// argument, never through a shell); false when the opener could not be started.
bool OpenWithDesktop(const std::string& path);
// The desktop knows the type of the existing file, so a program of its can open it.
bool DesktopKnowsType(const std::string& path);
// A warning that no program opens files of the path's type (its extension, in capitals, named
// in the text), when the desktop does not know the type; true when there is a program.
bool CheckDesktopProgram(const CStoreContext& context, const std::string& path);

// Removes the file when it exists; a failure is not reported.
void RemoveFile(const std::string& path);

} // namespace componentfiles
