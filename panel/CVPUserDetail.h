// CVPUserDetail: one identity the panel can present to the video stack: first name, last name,
// country code, area code, phone number, number suffix and e-mail address, stored in this order
// in the video user list ("VPuser.log", CVPUserList) after a record version of 1.
#pragma once

#include "store/CObject.h"

#include <array>
#include <string>

class CVPUserDetail : public CObject
{
    KX_DECLARE_SERIAL(CVPUserDetail)

public:
    enum Field
    {
        FirstName,
        LastName,
        CountryCode,
        AreaCode,
        PhoneNumber,
        NumberSuffix,
        EmailAddress,
        kFieldCount
    };
    using Fields = std::array<std::string, kFieldCount>;

    CVPUserDetail() = default;
    explicit CVPUserDetail(Fields fields) : m_fields(std::move(fields)) {}

    void Serialize(CArchive& ar) override;

    const std::string& Get(Field field) const { return m_fields[field]; }
    const Fields& GetFields() const { return m_fields; }
    void SetFields(Fields fields) { m_fields = std::move(fields); }

private:
    Fields m_fields;
};
