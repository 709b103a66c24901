// CLineSettings: the settings of one kind of line as the user edits them: what the Options
// sheet's line page opens with Configure (and with its button for a new line), and the setup
// wizard's telephone-line page.
//
// Each kind of line beside the virtual lines has one, made at start-up over the kind's own
// stored settings (the dialog comes from the settings layer) and handed to the application,
// which lists them for the pages (CAppLine::GetLineSettings). The virtual lines have none: their
// settings are the line page's own.
#pragma once

#include <optional>
#include <string>

class CWnd;

class CLineSettings
{
public:
    virtual ~CLineSettings() = default;

    // Whether the configured line of that name (compared without regard to case) is of this
    // kind, so that its settings are these.
    virtual bool HasLine(const std::string& strLineName) const = 0;
    // Whether the user makes lines of this kind (a SIP account) rather than the system finding
    // them.
    virtual bool MakesNewLines() const = 0;
    // Shows the settings of the line of that name, or of a new line when the name is empty, over
    // the owner. After OK the settings are stored and the lines made again (now, or once the
    // product line's call has ended): the line's name as stored. After the line was removed
    // (the lines made again without it): an empty name. nullopt after Cancel.
    virtual std::optional<std::string> Configure(CWnd* pOwner, const std::string& strLineName) = 0;
};
