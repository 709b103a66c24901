// CAppHelp: the help file that context help and the Help buttons open, and the tutorial.
// CKexApp implements it; a page or window with a Help button is given it when it is made.
#pragma once

#include <string>

class CAppHelp
{
public:
    virtual ~CAppHelp() = default;

    virtual const std::string& GetHelpFilePath() const = 0;
    // Runs the tutorial program the configuration names, when it names one.
    virtual void OnTutorial() = 0;
};
