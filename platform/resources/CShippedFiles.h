// Where the files that come with the program are: the resource and skin modules, the help file,
// the voice prompts and default sounds, the cover-page templates.
//
// An installed program finds them in share/kexora of its prefix, found from the program's own
// directory (bin/../share/kexora), so a prefix moved as a whole still works. A program run from
// the build tree (kexora, a companion program, a test) finds the build's copies, laid out the
// same way in build/share/kexora; an installed program never looks into a build tree.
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
