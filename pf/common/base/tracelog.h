// The trace writer: time-stamped lines in "<log name>.log" in the temporary folder. Off until
// a minimum level and a log name are set (the rendering plug-in's library start does that).
#pragma once
#include <string>

namespace Kwps {

enum {
    kTraceNone = 0,
    kTraceInfo = 1,
    kTraceNotice = 2,
    kTraceWarn = 3,
    kTraceError = 4,
    kTraceAssert = 5,
};

// Minimum level of the lines written; 0 switches the writer off.
void SetTraceLevel(int minimumLevel);
int GetTraceLevel();
// The file's name without ".log".
void SetTraceLogName(const std::u16string& name);
std::u16string GetTraceLogName();

// Writes "KWPS[<level>]: <file>(<line>): <function>: <message>" (the file and function parts
// only when given), at most 255 characters. -1 for a null format, else 0.
int TraceLog(int level, const char* sourcePath, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Appends the local time, the text and CR LF to the log file; a text that contains a line
// feed loses its last character. Any failure drops the line.
void AppendTraceLine(const char* text);

}  // namespace Kwps
