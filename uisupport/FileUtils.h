// File utilities of the UI-support library: composing and splitting paths, copying and moving
// files with their time stamps, deleting the files a wildcard finds and whole directory trees,
// testing for files and directories, and making unique file names with a hexadecimal counter.
//
// Every subsystem calls them; they keep no state. Paths are the system's own: '/' separates
// directories (the "backslash" in RemoveTrailingBackslash is this system's separator), and a
// path is used byte for byte as it is given. Wildcards are '*' (any run of characters) and '?'
// (one character) in the file-name part only; "*.*" finds every entry, dotted or not.
//
// Results: the functions that test answer TRUE or FALSE; the others answer 0 on success or one of
// the negative codes below. None shows anything or throws.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <string>
#include <string_view>

inline constexpr int kFileOk = 0;
inline constexpr int kFileCopyFailed = -3;    // the copy itself failed
inline constexpr int kFileNotAllDeleted = -4; // at least one matching entry was not deleted
inline constexpr int kFileDirNotRemoved = -6; // the directory was not removed
inline constexpr int kFileTargetExists = -8;  // the target file exists already
inline constexpr int kFileNotADirectory = -9; // the path is not an existing directory
inline constexpr int kFileSourceMissing = -10;

// out := directory, a separator unless the directory ends with one, then name. out may be the
// directory's or the name's own string. Answers out.
std::string& AppendPath(std::string& out, std::string_view directory, std::string_view name);
// The part behind the last separator (the whole path when there is none).
std::string_view GetFileNamePart(std::string_view path);
// The text behind the last dot of the file name; empty when the name has no dot or ends in one.
// A dot in a directory name is not an extension ("/data/dir.old/file" has none).
std::string_view GetFileExtension(std::string_view path);
// The path up to and including its last separator; a separator in the last character is not
// counted, so "/data/box/" gives "/data/". FALSE with out empty when there is no other separator.
BOOL GetDirectoryPart(std::string_view path, std::string& out);
// Drops one trailing separator.
void RemoveTrailingBackslash(std::string& path);

// TRUE when the path (wildcards allowed in its file name) names an entry: file, directory or
// link. The path is searched exactly as given.
BOOL FileExists(std::string_view path);
// TRUE when the path, a trailing separator dropped, is an existing directory.
BOOL IsDirectory(std::string_view path);

// Copies source to a new target and gives it the source's access and modification times.
// kFileSourceMissing, kFileTargetExists (an existing target is never overwritten) or
// kFileCopyFailed (no partial target is left behind; the caller tells the user); a failure to set
// the times keeps the copy and still answers kFileOk.
int CopyFileWithTimes(std::string_view source, std::string_view target);
// CopyFileWithTimes into directory under the source's own file name.
int CopyFileToDirectory(std::string_view source, std::string_view directory);
// CopyFileWithTimes; the source is deleted only when the copy succeeded.
void MoveFileWithTimes(std::string_view source, std::string_view target);

// Deletes every entry the wildcard finds; kFileNotAllDeleted when any deletion failed (an entry
// that is a directory always fails). A pattern that finds nothing answers kFileOk.
int DeleteFilesMatching(std::string_view pattern);
// kFileNotADirectory unless the path is a directory; kFileDirNotRemoved when it cannot be
// removed (as when it is not empty).
int RemoveEmptyDirectory(std::string_view directory);
// Deletes the directory with everything below it, depth first. Answers kFileOk only when the
// directory is gone; otherwise the first failure met (kFileNotAllDeleted, kFileDirNotRemoved),
// or kFileNotADirectory for a path that is no directory. Links are deleted, never followed.
int DeleteDirectoryTree(std::string_view directory);

// buffer holds a prefix (shorter than eight characters, often empty) and receives the first
// free name directory/<prefix><counter>.<extension>, the counter in upper-case hexadecimal
// zero-padded so that prefix and counter make eight characters. Nothing is created. FALSE only
// when the counter reached 0xFFFFFFFF (that name is left in the buffer untested).
BOOL MakeUniqueFileName(std::string& buffer, std::string_view directory,
                        std::string_view extension);

// The one place where entries are deleted. Tests replace it to make a deletion fail (the tests
// run as root, so permissions cannot); the default removes the file or the empty directory.
using FileRemover = std::function<bool(const std::string& path)>;
// Installs remover (an empty one restores the default) and answers the one it replaces.
FileRemover SetFileRemover(FileRemover remover);
