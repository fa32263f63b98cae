// The per-dialog control tables: the feature-specific class of a control known by its exact
// name. Each table knows the items of one tab, dialog or page (or of a few related ones); the
// tables are tried in a fixed order and the first that claims a name makes its control.
//
// Every row records the class its name is meant to get and the maker that makes it. A row
// without a maker makes nothing: its name gets the class of its layout keyword.
//
// The control library declares the tables and the chain; the tables themselves are defined at
// the top of the plug-in (wiring/ctrtables.cpp), which knows the control classes of every
// feature.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

namespace Kwpf {

class CCtrlBase;
class CSystemUIInfo;
class IDataMgr;

// What a table passes on to a maker: the standard constructor arguments, the asking display's
// name and its attached data.
struct CtrlTableArgs {
    CSystemUIInfo* uiInfo;
    IDataMgr* dataMgr;
    HWND dialog;
    const std::string& name;
    const std::string& dialogName;
    void* attachedData;
};

// A new control, or null when it cannot be made (the chain then goes on).
using CtrlMaker = CCtrlBase* (*)(const CtrlTableArgs& args);

struct CtrlTableRow {
    const char* name;       // the exact control name
    const char* className;  // the class the name is meant to get
    CtrlMaker make;         // null: the name gets its keyword's class
};

struct CtrlTable {
    int order;                 // place in the chain, from 1
    const CtrlTableRow* rows;
    size_t count;
    bool needsAttachedData;    // makes nothing for a display without attached data
};

// The chain in the order tried.
const CtrlTable* GetCtrlTables(size_t& count);

// The first row of the chain that claims the name for a display with (or without) attached
// data, with its table's order; null when no table claims it.
const CtrlTableRow* FindCtrlTableRow(const std::string& name, bool hasAttachedData, int* order = nullptr);

// Runs the chain: the control of the first row that claims the name and can make it; null
// otherwise.
CCtrlBase* CreateTableControl(const CtrlTableArgs& args);

}  // namespace Kwpf
