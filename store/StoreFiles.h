// The component files of a mailbox directory: free names, copies, removal.
//
// Component files (sounds, fax images, documents, texts) lie in their mailbox's directory under
// names of eight upper-case hexadecimal digits and an extension. A free name is found against the
// directory as it is on disk and taken at once by creating the file empty, so no two components
// can ever be given the same file. The mailbox document and the components call these; the
// caller owns the files they make.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace storefiles {

// A new empty file "<8 hex digits>.<ext>" in the directory (which must exist); its full path, or
// nothing when the directory cannot take a new file.
std::optional<std::string> MakeUniqueFile(const std::string& directory, const std::string& ext);
// Copies source over target (replacing it) with the source's modification time; false when the
// copy failed, and then no target is left behind.
bool CopyFileWithTimes(const std::string& source, const std::string& target);
// Copies each source over its target as CopyFileWithTimes does, as one batch with fewer flushes
// to the disk (kx::CopyFilesDurably); whether each was copied, in order.
std::vector<bool>
CopyFilesWithTimes(const std::vector<std::pair<std::string, std::string>>& copies);
bool FileExists(const std::string& path);
// The pages of a fax image file (0 for a missing or unreadable file). The count is kept per path
// and read from the file again only when its size, modification time or identity changes.
int CountPages(const std::string& path);
// The file name behind the last '/' or '\'.
std::string FileNamePart(const std::string& path);
// Joins a directory and a name with one separator.
std::string AppendPath(const std::string& directory, const std::string& name);
// Same file, letter case ignored (the old system's rule for "save a copy onto itself").
bool SamePathIgnoringCase(const std::string& a, const std::string& b);

} // namespace storefiles
