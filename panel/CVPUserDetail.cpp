/*
 * Stores and loads a version word followed by the strings in array order, so reordering the Field
 * enumerators changes the stored layout too.
 */
#include "panel/CVPUserDetail.h"

#include "store/CArchive.h"

KX_IMPLEMENT_SERIAL(CVPUserDetail, 1)

namespace {

constexpr WORD kRecordVersion = 1;

} // namespace

void CVPUserDetail::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteWord(kRecordVersion);
        for (const std::string& field : m_fields)
            ar.WriteString(field);
        return;
    }
    if (ar.ReadWord() != kRecordVersion) {
        // Reported before any string is read, so the fields keep their earlier values.
        ar.SetError(ArchiveError::BadSchema);
        return;
    }
    for (std::string& field : m_fields)
        field = ar.ReadString();
}
