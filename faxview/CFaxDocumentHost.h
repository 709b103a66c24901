// CFaxDocumentHost: what a fax document tells the window that shows its message. The message
// viewer implements it; a fax opened in a frame that does not implement it tells nobody.
#pragma once

class CDocument;

class CFaxDocumentHost
{
public:
    virtual ~CFaxDocumentHost() = default;
    // The fax was saved: the message's part descriptions and part list are out of date.
    virtual void OnFaxSaved() = 0;
    // The last view of the fax is going: the document goes with it.
    virtual void OnFaxClosed(CDocument* pDocument) = 0;
};
