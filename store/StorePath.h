// SerializePath: one stored file path in the archive, independent of the data directory.
//
// A path under the default data directory is stored with "<<DefDir>>" in place of that directory
// and expanded again on load, so a data directory that moves keeps its mailboxes; other paths are
// stored as they are, and a path read without the macro is used as it stands. Every file path of
// the stored records goes through here; the application's CKexApp::SerializePath forwards to it.
// The directory is the application's (CStoreHost::GetDefaultDirectory), the one owner of it.
#pragma once

#include <string>

class CArchive;
class CStoreContext;

inline constexpr const char* kDefDirMacro = "<<DefDir>>";

// Storing writes the collapsed form of a copy (path keeps its value); loading replaces path by the
// expanded form of what was read.
void SerializePath(CArchive& ar, std::string& path);
// The conversions against a given directory (without a trailing separator), and against the
// host's.
std::string CollapseDefDir(const std::string& path, const std::string& directory);
std::string ExpandDefDir(const std::string& path, const std::string& directory);
// Against the data directory of the store.
std::string CollapseDefDir(const CStoreContext& context, const std::string& path);
std::string ExpandDefDir(const CStoreContext& context, const std::string& path);
