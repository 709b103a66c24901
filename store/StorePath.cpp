#include "store/StorePath.h"

#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

std::string CollapseDefDir(const std::string& path, const std::string& directory)
{
    return kxhelpCollapseMacro(path, kDefDirMacro, directory).value_or(path);
}

std::string ExpandDefDir(const std::string& path, const std::string& directory)
{
    return kxhelpExpandMacro(path, kDefDirMacro, directory).value_or(path);
}

std::string CollapseDefDir(const CStoreContext& context, const std::string& path)
{
    return CollapseDefDir(path, context.Host().GetDefaultDirectory());
}

std::string ExpandDefDir(const CStoreContext& context, const std::string& path)
{
    return ExpandDefDir(path, context.Host().GetDefaultDirectory());
}

void SerializePath(CArchive& ar, std::string& path)
{
    if (ar.IsStoring())
        ar.WriteString(CollapseDefDir(ar.GetContext(), path));
    else
        path = ExpandDefDir(ar.GetContext(), ar.ReadString());
}
