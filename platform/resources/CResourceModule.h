// One resource module (the resource module or a skin module), read whole into memory.
//
// Open reads a module file, checks its header, checksum and every directory entry against the
// file's size, and refuses a damaged or truncated file with a ResourceFault; nothing is read
// beyond the data. A module then answers lookups by type and name, and reads its strings and
// bitmaps. Modules are immutable and shared (std::shared_ptr): the current-module stack
// (CResourceModuleStack) holds the ones in use; a reader that keeps a resource keeps a copy.
//
// Typical use goes through the current module:
//     auto text = CResourceModuleStack::Process().Current().LoadString(IDS_APP_TITLE);
#pragma once

#include "platform/base/Result.h"
#include "platform/resources/CStringFormatter.h"
#include "platform/resources/ResourceError.h"
#include "platform/resources/ResourceTypes.h"

#include <QByteArray>
#include <QImage>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CResourceModule
{
public:
    // Reads and checks the module file. With a verified record set, a file whose version (device,
    // inode, size, modification and change times, stored checksum) the record holds is not
    // hashed again; the rest of the checks run on every open.
    static kx::Result<std::shared_ptr<const CResourceModule>, ResourceFault>
    Open(const std::string& path);
    // The file (in a directory only the user may enter) that records the module file versions
    // whose checksum was found good; empty, the default, checks every file in full.
    // The versions found good since go on the record when it is saved (or changed for another):
    // start-up saves it once its modules are open, so that a first start writes it (and flushes
    // it to the disk) once rather than once per module.
    static void SetVerifiedRecord(const std::string& path);
    static void SaveVerifiedRecord();
    // Checks a module held in memory; `name` is used in messages.
    static kx::Result<std::shared_ptr<const CResourceModule>, ResourceFault>
    FromData(QByteArray data, const std::string& name);
    // A module without resources: the program's own module, at the bottom of the module stack.
    static std::shared_ptr<const CResourceModule> Empty(const std::string& name);

    // The file it was read from, or the name given to FromData or Empty.
    const std::string& Name() const { return m_strName; }
    std::size_t Count() const { return m_entries.size(); }

    bool Contains(const CResourceName& type, const CResourceName& name) const;
    // Every resource's type and name, in order.
    std::vector<std::pair<CResourceName, CResourceName>> Resources() const;
    // The payload of a resource (a copy).
    kx::Result<QByteArray, ResourceFault> Find(const CResourceName& type,
                                               const CResourceName& name) const;

    // Strings by id.
    bool HasString(UINT id) const;
    // The string, or nullopt when the module has no string of that id.
    std::optional<std::string> LoadString(UINT id) const;
    // The string of that id with printf-style conversions filled from the arguments (see
    // CStringFormatter): a missing string is NotFound, a format that does not match the
    // arguments is BadFormat.
    kx::Result<std::string, ResourceFault>
    FormatString(UINT id, std::initializer_list<FormatArg> args) const;

    // A bitmap resource as an image (keeps an indexed bitmap indexed, with its colour table).
    kx::Result<QImage, ResourceFault> LoadBitmap(WORD id) const;
    // An icon resource as an image (the largest picture of an icon file).
    kx::Result<QImage, ResourceFault> LoadIcon(WORD id) const;

private:
    CResourceModule(QByteArray data, std::string name) : m_data(std::move(data)), m_strName(name) {}
    static kx::Result<std::shared_ptr<const CResourceModule>, ResourceFault>
    Check(QByteArray data, const std::string& name, bool bChecksum);
    kx::Result<void, ResourceFault> ReadDirectory(bool bChecksum);

    struct Entry
    {
        std::size_t offset;
        std::size_t size;
    };

    QByteArray m_data;
    std::string m_strName;
    std::map<std::pair<CResourceName, CResourceName>, Entry> m_entries;
};
