// The script language's reader: words, quotes, comments, the actions and their arguments.
#include "script.h"

#include <map>
#include <utility>

namespace KwHost {

namespace {

// A line of the script as words.
std::vector<std::string> SplitWords(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        // Counting the carriage return as a blank lets a script with CRLF line ends parse like one
        // with LF.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // Only a '#' that would start the first word opens a comment; later it is plain text, so
        // in "pick list #2" the last word is "#2".
        if (line[i] == '#' && (i == 0 || words.empty())) break;
        std::string word;
        // Quotes count only at the start of a word and have no escape. "" gives an empty word,
        // "a"b gives the two words a and b, and x"a b" splits at the blank into x"a and b".
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "a quote is not closed";
                // A blank line gives the same empty list, so the caller has to look at error
                // before it looks at the words.
                return {};
            }
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

const std::map<std::string, std::pair<size_t, size_t>>& Verbs() {
    // The least and the most arguments each action takes, the action itself not counted.
    static const std::map<std::string, std::pair<size_t, size_t>> verbs = {
        {"tab", {1, 1}},    {"click", {1, 1}},  {"check", {2, 2}},  {"type", {2, 2}},   {"pick", {2, 2}},
        {"select", {1, 1}}, {"set", {2, 2}},    {"answer", {1, 1}}, {"menu", {1, 2}},   {"wait", {1, 1}},
        {"picture", {1, 1}}, {"apply", {0, 0}}, {"ok", {0, 0}},     {"cancel", {0, 0}},
        {"doubleclick", {1, 2}}, {"ctrlpick", {2, 2}},
        {"file", {1, 1}},    {"press", {3, 3}}, {"move", {3, 3}},   {"release", {3, 3}},
        {"prompt", {1, 4}},
        {"bidilink", {1, 1}},
        {"droplist", {2, 2}},
        {"controls", {0, 0}},
        {"checklayout", {0, 0}},
    };
    return verbs;
}

}  // namespace

bool ParseScript(const std::string& text, const std::string& name, std::vector<Step>& steps, std::string& error) {
    // After a failure, steps still holds the actions read before the bad line.
    steps.clear();
    size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Blank and comment lines are counted too, so the number matches the line in the script's
        // text.
        ++number;
        std::string why;
        std::vector<std::string> words = SplitWords(line, why);
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (!why.empty()) {
            error = where + why;
            return false;
        }
        if (words.empty()) continue;
        auto verb = Verbs().find(words[0]);
        if (verb == Verbs().end()) {
            error = where + "unknown action '" + words[0] + "'";
            return false;
        }
        // Cannot wrap below zero, since lines without words were skipped above.
        const size_t count = words.size() - 1;
        if (count < verb->second.first || count > verb->second.second) {
            error = where + "'" + words[0] + "' takes " + std::to_string(verb->second.first) +
                    (verb->second.first == verb->second.second ? "" : " to " + std::to_string(verb->second.second)) +
                    " argument(s)";
            return false;
        }
        steps.push_back({number, words});
    }
    return true;
}

}  // namespace KwHost
