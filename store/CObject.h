// CObject and CRuntimeClass: the base of every persistent record of the store.
//
// A persistent class names itself and its schema number through its CRuntimeClass and can be made
// empty by name, which is what CArchive::ReadObject needs to rebuild an object record. Classes
// declare this with KX_DECLARE_SERIAL in the class and KX_IMPLEMENT_SERIAL in the source; the
// table of classes an archive may create is in StoreClasses.h.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>

class CArchive;
class CObject;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    WORD m_wSchema;
    std::unique_ptr<CObject> (*m_pfnCreateObject)();
};

class CObject
{
public:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const = 0;
    // Writes or reads the object's fields, by the archive's direction.
    virtual void Serialize(CArchive& ar) = 0;
};

#define KX_DECLARE_SERIAL(class_name)                                                              \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override                                          \
    {                                                                                              \
        return &class##class_name;                                                                 \
    }

// A class that is the top of its own file is made by its owner, never by name: it has no maker.
#define KX_IMPLEMENT_SERIAL_TOP(class_name, schema)                                                \
    const CRuntimeClass class_name::class##class_name = {#class_name, schema, nullptr};

#define KX_IMPLEMENT_SERIAL(class_name, schema)                                                    \
    const CRuntimeClass class_name::class##class_name = {                                          \
        #class_name, schema,                                                                       \
        []() -> std::unique_ptr<CObject> { return std::make_unique<class_name>(); }};
