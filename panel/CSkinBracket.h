// CSkinBracket: makes the current skin's module the current resource module for the life of
// the object and restores the previous one after it (every read of skin resources is such a
// bracket). The skin's file is the one the settings name for the current skin, asked
// afresh by each bracket opened while no other is, so a skin change takes effect at the next
// one; a bracket opened inside another makes the outer one's skin current again without asking
// (a piece of work that reads many resources holds one bracket around its steps' own). The module
// of a file is read once and kept while its file (path, size and time) stays the same, so a
// repaint does not read the file again.
#pragma once

#include <memory>
#include <string>

class CResourceModule;
class CResourceModuleStack;
class CSettings;

class CSkinBracket
{
public:
    CSkinBracket(CResourceModuleStack& resources, const CSettings& settings);
    ~CSkinBracket();
    CSkinBracket(const CSkinBracket&) = delete;
    CSkinBracket& operator=(const CSkinBracket&) = delete;

    // Whether the skin could be made current; without it lookups go to the module below.
    bool IsOpen() const { return m_bOpen; }
    const CResourceModule& Module() const;
    std::shared_ptr<const CResourceModule> ModuleShared() const;

private:
    CResourceModuleStack& m_resources;
    bool m_bOpen = false;
};
