// The stand-in of the Unidrv rendering plug-in of the driver family, as the configuration
// plug-in meets it on a PCL printer's device context: it answers the numbered private escapes
// (page record, drawing brackets, offsets of repeated copies, header and footer block, page
// number, job id, device state, the document start and the DEVMODE query) and records every
// escape it is sent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace KwPlat {

struct UniEscapeRecord {
    int escape = 0;
    std::vector<unsigned char> input;
    int answer = 0;
};

class UniRenderSide {
public:
    // Answers the escapes of the named printer's device contexts while it lives.
    explicit UniRenderSide(const std::u16string& printer);
    ~UniRenderSide();
    UniRenderSide(const UniRenderSide&) = delete;
    UniRenderSide& operator=(const UniRenderSide&) = delete;

    // The page area the page record reports (device units), the job and the page number.
    void SetPageArea(long width, long height);
    void SetJobId(unsigned id);
    // The job's DEVMODE, as the renderer holds it (answered to the DEVMODE query).
    void SetDevmode(const void* devmode, size_t size);
    void SetPageNumber(unsigned number);

    std::vector<UniEscapeRecord> Log() const;
    void ClearLog();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::u16string printer_;
};

}  // namespace KwPlat
