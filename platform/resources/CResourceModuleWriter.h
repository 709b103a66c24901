// Builds a resource module file in memory and saves it atomically.
//
// Used by the resource compiler: it adds every resource it has compiled, then calls Save. The
// layout is the one ResourceModuleFormat.h describes; CResourceModule reads it back.
#pragma once

#include "platform/base/Result.h"
#include "platform/resources/ResourceTypes.h"

#include <QByteArray>
#include <map>
#include <string>
#include <utility>

class CResourceModuleWriter
{
public:
    // FALSE when a resource of that type and name was added before.
    [[nodiscard]] bool Add(const CResourceName& type, const CResourceName& name, QByteArray data);
    bool Contains(const CResourceName& type, const CResourceName& name) const;

    // The whole module file.
    QByteArray Build() const;
    // Writes Build() to the path through a temporary file and a rename; on failure the previous
    // file stays as it was. The error is a text for the compiler's message.
    kx::Result<void, std::string> Save(const std::string& path) const;

private:
    std::map<std::pair<CResourceName, CResourceName>, QByteArray> m_resources;
};
