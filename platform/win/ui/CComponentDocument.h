// CComponentDocument: a document that shows one part of a message in the message viewer. The
// viewer numbers its parts and tells each document its number, which the document shows in its
// title; a document may refuse to close while changes are unsaved, and a text part is made
// read-only where its message may no longer change. The viewer's frame calls these; the fax and
// text documents implement them.
#pragma once

#include "platform/win/ui/CDocument.h"

class CComponentDocument : public CDocument
{
public:
    CComponentDocument() = default;

    void SetComponentNumber(int nNumber)
    {
        m_nComponentNumber = nNumber;
        UpdateTitle();
    }
    int GetComponentNumber() const { return m_nComponentNumber; }
    // Asks about unsaved changes and saves or discards them; FALSE when the user cancels.
    virtual BOOL QuerySave() { return TRUE; }
    // Text documents: editable only where the message may still change.
    virtual void SetReadOnly(BOOL /*bReadOnly*/) {}

protected:
    // A document whose number is not yet known shows this one.
    explicit CComponentDocument(int nFirstNumber) : m_nComponentNumber(nFirstNumber) {}
    virtual void UpdateTitle() {}

private:
    int m_nComponentNumber = 0;
};
