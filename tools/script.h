// The script language of the preferences, properties and print commands: a person's actions, one
// a line (the player in sheets.cpp carries them out).
#pragma once
#include <string>
#include <vector>

namespace KwHost {

struct Step {
    int line = 0;                    // from 1
    std::vector<std::string> words;  // the action, then its arguments
};

// The actions of a script's text, `name` naming it in the messages. False, with the first
// error ("name:line: why"), for an unclosed quote, an unknown action or a wrong number of
// arguments; blank lines and lines starting with '#' are left out.
bool ParseScript(const std::string& text, const std::string& name, std::vector<Step>& steps, std::string& error);

}  // namespace KwHost
