// What the print-time parts of the stand-in (printer contexts, the job queue, named objects)
// share with the rest of the platform.
#pragma once
#include <kwplat/control.h>

#include <functional>
#include <string>
#include <vector>

namespace KwPlatInternal {

// The printer's name behind an open printer handle (its level-4 record); false for a bad handle.
bool PrinterName(HANDLE printer, std::u16string& name);

// A device context was made for the device: the document-event route of that printer (if any)
// is asked which events the driver wants.
void AskDocumentEventFilter(HDC hdc, const std::u16string& device);

// True for a descriptor made from the owner-only text (win/sddl.h).
bool IsOwnerOnlyDescriptor(const void* descriptor);

// The jobs of a printer in queue order (empty for an unknown printer).
std::vector<KwPlat::JobDefinition> ListPrinterJobs(const std::u16string& printerName);
// Changes the queue of a printer under the spooler's lock: the function may edit, reorder or
// erase jobs. False for an unknown printer.
bool EditPrinterJobs(const std::u16string& printerName,
                     const std::function<void(std::vector<KwPlat::JobDefinition>&)>& edit);
// A new job id for a job of `printer` (whose queue is `jobs`), from 1 to the largest an int
// holds, counted on across the processes of this machine root and begun again after the last:
// never the id of a job in the queue or of a spool file of the printer, so that each job has a
// spool file of its own. 0, with the Windows error in `error`, when every id is taken
// (ERROR_NOT_ENOUGH_MEMORY) or the count cannot be locked or kept.
unsigned NewJobId(const std::u16string& printer, const std::vector<KwPlat::JobDefinition>& jobs, DWORD& error);
// Names the job's owner as the spooler does: the calling user and "\\" with this computer's
// name (each left as it is when it cannot be had).
void SetJobOwner(KwPlat::JobDefinition& job);

}  // namespace KwPlatInternal
