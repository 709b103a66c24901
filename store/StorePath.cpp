#include "store/StorePath.h"

#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"

std::string CollapseDefDir(const std::string& path)
{
    return kxhelpCollapseMacro(path, kDefDirMacro, kxhelpGetDefaultDirectory()).value_or(path);
}

std::string ExpandDefDir(const std::string& path)
{
    return kxhelpExpandMacro(path, kDefDirMacro, kxhelpGetDefaultDirectory()).value_or(path);
}

void SerializePath(CArchive& ar, std::string& path)
{
    if (ar.IsStoring())
        ar.WriteString(CollapseDefDir(path));
    else
        path = ExpandDefDir(ar.ReadString());
}
