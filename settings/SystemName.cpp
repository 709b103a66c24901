#include "settings/SystemName.h"

#include <pwd.h>
#include <unistd.h>

std::string DefaultSystemName()
{
    const passwd* account = ::getpwuid(::getuid());
    if (!account || !account->pw_gecos)
        return {};
    // The full name is the first of the comment field's comma-separated parts.
    std::string name(account->pw_gecos);
    name = name.substr(0, name.find(','));
    if (name == (account->pw_name ? account->pw_name : ""))
        return {};
    return name;
}
