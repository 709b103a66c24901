// Where the files that come with the program are: the resource and skin modules, the help file,
// the voice prompts and default sounds, the cover-page templates.
//
// An installed program finds them in share/kexora-program of its prefix, found from the program's
// own directory (bin/../share/kexora-program), so a prefix moved as a whole still works. A program
// run from the build tree (kexora, a companion program, a test) finds the build's copies, laid out
// the same way in build/share/kexora-program; an installed program never looks into a build tree.
// The folder is not share/kexora, which for a prefix of ~/.local is the user's data folder
// (platform/registry/KxPaths.h): what the program ships and what the user keeps stay apart.
#pragma once

#include <string>
#include <string_view>

class CShippedFiles
{
public:
    // The folder of shipped files for the running program.
    static std::string Directory();
    // The folder for a program in the given directory (absolute, as the running program's
    // directory is): the build's folder when the directory lies inside the build tree, else the
    // installed folder relative to it.
    static std::string DirectoryFor(const std::string& programDirectory);
    // A shipped file or folder by its path under the folder ("coverpages", "prompts/0002.wav").
    static std::string Path(std::string_view relative);
    // A module of the program's by its file name ("kexora-soundcard.so").
    static std::string ModulePath(std::string_view name);
};
