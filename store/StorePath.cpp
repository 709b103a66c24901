/*
 * Swaps the data directory in a stored path for the macro and back again. Both directions return
 * the path unchanged when the kxhelp call gives no result, so callers get a usable string either
 * way.
 */
#include "store/StorePath.h"

#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

std::string CollapseDefDir(const std::string& path, const std::string& directory)
{
    std::optional<std::string> collapsed = kxhelpCollapseMacro(path, kDefDirMacro, directory);
    return collapsed ? std::move(*collapsed) : path;
}

std::string ExpandDefDir(const std::string& path, const std::string& directory)
{
    std::optional<std::string> expanded = kxhelpExpandMacro(path, kDefDirMacro, directory);
    return expanded ? std::move(*expanded) : path;
}

std::string CollapseDefDir(const CStoreContext& context, const std::string& path)
{
    // The directory is asked of the host on this call, not kept here.
    return CollapseDefDir(path, context.Host().GetDefaultDirectory());
}

std::string ExpandDefDir(const CStoreContext& context, const std::string& path)
{
    return ExpandDefDir(path, context.Host().GetDefaultDirectory());
}

void SerializePath(CArchive& ar, std::string& path)
{
    // One function serves both directions, which keeps the written and the read form in step.
    if (ar.IsStoring())
        ar.WriteString(CollapseDefDir(path, ar.GetDefaultDirectory()));
    else
        path = ExpandDefDir(ar.ReadString(), ar.GetDefaultDirectory());
}
