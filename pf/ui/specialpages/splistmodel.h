// The list model of special pages: the covers, inserts and exceptions of a job in job order,
// a backup for a one-step undo, and the setting "SpecialPagesSummary" they are read from and
// written to. Besides the elements it keeps what the user interface around it needs: the last
// operation, the dialog that is open, a modified flag and the list view's focused row.
//
// Every user reaches a model through the process-wide registry: key 0 is the printing
// preferences' list, key 1 the favorites editor's.
//
// Order of the elements: a front cover; the inserts placed before the document (never together
// with a front cover); exceptions and the other inserts by page (an exception by its first page,
// before an insert of the same page; inserts of one page in the order they were added or
// moved); a back cover.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "specialpages/spelements.h"
#include "specialpages/sprecords.h"

namespace Kwpf {

class IDataMgr;

using SPLastOperation = int32_t;
enum : SPLastOperation {
    SP_OP_NONE = 0,
    SP_OP_COVERS = 1,
    SP_OP_INSERTS = 2,
    SP_OP_EXCEPTIONS = 3,
    SP_OP_EDIT = 4,
    SP_OP_DELETE = 5,
    SP_OP_DELETE_ALL = 6,
    SP_OP_UNDO = 7,
    SP_OP_MOVE = 8,
};

using SPDialogMode = int32_t;
enum : SPDialogMode {
    SP_DIALOG_NONE = 0,
    SP_DIALOG_ADD_COVERS = 1,
    SP_DIALOG_ADD_INSERTS = 2,
    SP_DIALOG_ADD_EXCEPTIONS = 3,
    SP_DIALOG_EDIT = 4,
};

// Result codes of the editing operations.
enum : int {
    SP_EDIT_DONE = 0,
    SP_EDIT_TOO_MANY_INSERTS = 1,  // also: no usable highest page
    SP_EDIT_TOO_MANY_EXCEPTIONS = 3,
    SP_EDIT_WRONG_SELECTION = 5,
    SP_EDIT_NOTHING_TO_CHANGE = 7,
};

class CSP_ListViewDisplayInfo {
public:
    CSP_ListViewDisplayInfo();
    CSP_ListViewDisplayInfo(const CSP_ListViewDisplayInfo&) = delete;
    CSP_ListViewDisplayInfo& operator=(const CSP_ListViewDisplayInfo&) = delete;

    virtual ~CSP_ListViewDisplayInfo();                                              // 0
    virtual SPLastOperation GetLastOperation() const;                                // 1
    virtual void SetLastOperation(const SPLastOperation* code);                      // 2
    virtual SPDialogMode GetDialogMode() const;                                      // 3
    virtual void SetDialogMode(const SPDialogMode* mode);                            // 4
    virtual bool DeleteSelectedAndSync(IDataMgr* dataMgr);                           // 5
    virtual bool DeleteAllAndSync(IDataMgr* dataMgr);                                // 6
    virtual bool Undo(IDataMgr* dataMgr);                                            // 7
    virtual bool MoveSelectedUp();                                                   // 8
    virtual bool MoveSelectedDown();                                                 // 9
    virtual bool CanEdit() const;                                                    // 10
    virtual bool CanMoveUp(IDataMgr* dataMgr) const;                                 // 11
    virtual bool CanMoveDown(IDataMgr* dataMgr) const;                               // 12
    virtual bool CanUndo(IDataMgr* dataMgr) const;                                   // 13
    virtual bool CanDelete() const;                                                  // 14
    virtual bool CanDeleteAll() const;                                               // 15
    virtual bool CanAddInsert() const;                                               // 16
    virtual bool CanAddException() const;                                            // 17
    virtual SPKind GetSelectionKind(int* count) const;                               // 18
    virtual int ApplyCoverOptions(IDataMgr* dataMgr);                                // 19
    virtual bool RemoveFrontOnlyCover();                                             // 20
    virtual int AddInserts(IDataMgr* dataMgr);                                       // 21
    virtual int EditInserts(IDataMgr* dataMgr);                                      // 22
    virtual int AddExceptions(IDataMgr* dataMgr);                                    // 23
    virtual int EditExceptions(IDataMgr* dataMgr);                                   // 24
    virtual void SelectCoverPartner();                                               // 25
    virtual bool IsModified() const;                                                 // 26
    virtual bool RefreshNumberInSequence(IDataMgr* dataMgr);                         // 27
    virtual void SetModified(bool modified);                                         // 28
    virtual bool WasModified() const;                                                // 29
    // The block of the list, kSpecialPagesBlockSize bytes, which the model keeps owning.
    virtual const BYTE* Serialize(DWORD* size);                                      // 30
    virtual bool LoadFromSetting(IDataMgr* dataMgr);                                 // 31
    // Takes over the block; true when the content changed.
    virtual bool ParseBuffer(IDataMgr* dataMgr, std::unique_ptr<BYTE[]> block, DWORD size);  // 32
    virtual std::string GetExceptionPagesText(const CSPElement* element) const;      // 33
    virtual void Clear();                                                            // 34
    virtual bool DeleteSelected();                                                   // 35
    virtual bool DeleteAll();                                                        // 36
    virtual void SyncCoverOptions(IDataMgr* dataMgr);                                // 37
    virtual bool ReadCoverRecord();                                                  // 38
    virtual bool ReadInsertRecord();                                                 // 39
    virtual bool ReadExceptionRecord();                                              // 40
    virtual size_t WriteCoverRecord(BYTE* at, const CSPElement& cover);              // 41
    virtual size_t WriteInsertRecord(BYTE* at, const CSPElement& insert);            // 42
    virtual size_t WriteExceptionRecord(BYTE* at, const CSPElement& exception);      // 43
    virtual bool IsUndoBlocked(IDataMgr* dataMgr) const;                             // 44
    virtual bool IsInsertPageChanged(IDataMgr* dataMgr, const CSPElement* insert);   // 45

    bool IsNothingSelected() const;
    // False until the list is read from the setting, and again after Clear.
    bool IsLoaded() const { return held_ != nullptr; }
    void SnapshotToBackup();
    // The dialog edits several inserts or several exceptions together.
    bool IsMultiEdit() const;

    const SPElementList& GetElements() const { return elements_; }
    SPElementList& Elements() { return elements_; }
    const SPElementList& GetBackup() const { return backup_; }
    int GetFocusedRow() const { return focusedRow_; }
    void SetFocusedRow(int row) { focusedRow_ = row; }
    int GetNumberInSequence() const { return numberInSequence_; }
    DWORD GetRecordCount() const { return table_.count; }
    const SPValueMaps& GetValueMaps() const { return maps_; }

private:
    // The option numbers of the description, learnt before an edit names a paper: a list edited
    // before it was ever read from the setting would otherwise be written with every option as 0.
    void LearnValueMaps(IDataMgr* dataMgr) { maps_.Fill(dataMgr); }
    using SPList = std::vector<std::unique_ptr<CSPElement>>;

    // Editing (the dialogs' operations).
    bool RemoveCovers();
    int AddFrontCover(IDataMgr* dataMgr);
    int AddBackCover(IDataMgr* dataMgr);
    int AddSingleCover(IDataMgr* dataMgr, SPKind kind);
    int AddBothCovers(IDataMgr* dataMgr);
    void RemoveLeadingBeforeInserts();
    void AddInsertBefore(std::unique_ptr<CSPElement> insert);
    void AddInsertAfterPage(std::unique_ptr<CSPElement> insert);
    // Takes the one selected row out and adds it again through the dialog's add operation.
    int ReAddSelected(IDataMgr* dataMgr, int (CSP_ListViewDisplayInfo::*add)(IDataMgr*));
    // Takes every exception out of the list, in list order: those with the settings text into
    // same, the others into others.
    void TakeOutExceptions(IDataMgr* dataMgr, const std::u16string& settings, SPList& same, SPList& others);
    int MergeSameSettingsExceptions(IDataMgr* dataMgr, SPList& same);
    void TrimOtherExceptions(SPList& others, SPList& winners);
    void InsertExceptionsInOrder(SPList& exceptions);

    // The first and last selected rows; false when none is selected.
    bool SelectedSpan(size_t& first, size_t& last) const;
    // The rows first to last are all inserts at the position of the first selected row.
    bool AreInsertsOfOnePage(IDataMgr* dataMgr, size_t selected, size_t first, size_t last) const;
    bool HasFrontCover() const;
    bool HasBackCover() const;
    size_t CountKind(SPKind kind) const;
    static SPList CloneList(const SPList& list);

    SPLastOperation lastOperation_ = SP_OP_NONE;
    SPDialogMode dialogMode_ = SP_DIALOG_NONE;
    bool modified_ = false;
    SPList elements_;
    SPList backup_;
    std::unique_ptr<BYTE[]> held_;
    SPRecordTable table_;
    int numberInSequence_ = 1;
    SPValueMaps maps_;
    int focusedRow_ = 0;
};

// The registry of list models, one per key, guarded by the special-pages lock.
using SpecialPagesRegistry = std::map<int32_t, std::unique_ptr<CSP_ListViewDisplayInfo>>;

SpecialPagesRegistry* GetSpecialPagesRegistry();
CSP_ListViewDisplayInfo* GetSpecialPagesList(SpecialPagesRegistry* registry, const int32_t* key);

}  // namespace Kwpf
