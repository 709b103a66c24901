// CFaxDocumentHost: what a fax document tells the window that shows its message. The message
// viewer implements it; a document without one tells nobody.
#pragma once

class CFaxDocumentHost
{
public:
    virtual ~CFaxDocumentHost() = default;
    // The fax was saved: the message's part descriptions and part list are out of date.
    virtual void OnFaxSaved() = 0;
};
