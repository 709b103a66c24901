/*
 * Keeps one process-wide converter pointer without owning it; installing swaps the pointer and
 * hands back the previous one.
 */
#include "store/COldFaxConverter.h"

namespace {

COldFaxConverter* g_pConverter = nullptr;

} // namespace

COldFaxConverter* COldFaxConverter::Installed()
{
    return g_pConverter;
}

COldFaxConverter* COldFaxConverter::Install(COldFaxConverter* pConverter)
{
    COldFaxConverter* previous = g_pConverter;
    g_pConverter = pConverter;
    return previous;
}
