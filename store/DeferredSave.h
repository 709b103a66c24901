// DeferredSave: the saves of an object held while batches of it are open, made once when the
// outermost batch ends, so that an operation that changes the object several times writes it once.
//
// The object keeps one DeferredSave and names a batch of it with DeferredSave::Batch, giving the
// member and the function that saves it:
//     using ChangeBatch = DeferredSave::Batch<CMailboxDoc, &CMailboxDoc::m_deferredSave,
//                                             &CMailboxDoc::Changed>;
// Where it would save, it asks Hold() first: TRUE means a batch is open and the save is made at its
// end.
#pragma once

#include <utility>

class DeferredSave
{
public:
    // Whether a save asked for now waits for the open batches; the outermost's end then makes it.
    bool Hold()
    {
        if (m_nOpen == 0)
            return false;
        m_bAsked = true;
        return true;
    }
    bool IsOpen() const { return m_nOpen > 0; }

    // While one lives, the owner's saves are held; the outermost's end calls Save once when any
    // was asked for. Batches nest.
    template <typename Owner, DeferredSave Owner::*Member, void (Owner::*Save)()> class Batch
    {
    public:
        explicit Batch(Owner& owner) : m_owner(owner) { ++(owner.*Member).m_nOpen; }
        ~Batch()
        {
            DeferredSave& deferred = m_owner.*Member;
            if (--deferred.m_nOpen == 0 && std::exchange(deferred.m_bAsked, false))
                (m_owner.*Save)();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Owner& m_owner;
    };

private:
    int m_nOpen = 0;
    bool m_bAsked = false;
};
