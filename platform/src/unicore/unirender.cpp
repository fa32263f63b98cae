// The stand-in Unidrv rendering plug-in: its answers to the family's private escapes. An offset
// of a repeated copy moves the context's viewport, so that the copy drawn at the first copy's
// place lands where the renderer would put it.
#include <kwplat/printdc.h>
#include <kwplat/unirender.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace KwPlat {

namespace {

enum : int {
    kPageInfo = 0x5001,
    kWatermarkBracket = 0x5003,
    kWatermarkOffset = 0x5004,
    kReadHeaderFooter = 0x5006,
    kWriteHeaderFooter = 0x5007,
    kHeaderFooterBracket = 0x5008,
    kPageNumber = 0x500D,
    kDeviceState = 0x5028,
    kJobId = 0x5043,
    kAddedPage = 0x5044,
    kWriteJobData = 0x78657257,
    kStartDoc = 0x78657259,
    kQuery = 0x7865725A,
};
// Query ids: the document start was seen; the renderer's DEVMODE (Unidrv form).
constexpr uint32_t kQueryDocAnnounced = 2;
constexpr uint32_t kQueryDevmode = 3;
// Twelve bytes of leading fields and two rectangles of sixteen bytes each: 12 + 2 * 16 = 44.
constexpr int kPageRecordSize = 44;
constexpr int kHeaderFooterSize = 768;

// Writes exactly four bytes, also where long has eight. memcpy is used because the place in the
// caller's buffer need not be aligned; the caller has checked that there is room.
void PutLong(unsigned char* at, long value) {
    const int32_t v = static_cast<int32_t>(value);
    std::memcpy(at, &v, 4);
}

}  // namespace

// What the escapes and the setters share. The methods here take no lock themselves: the escape
// handler and the public methods of UniRenderSide lock before they touch it.
struct UniRenderSide::State {
    mutable std::mutex lock;
    long width = 0, height = 0;
    unsigned jobId = 0, pageNumber = 1;
    // Either empty or exactly kHeaderFooterSize bytes long. Both places that fill it keep to that,
    // and the readers test the size before they use it.
    std::vector<unsigned char> headerFooter;
    std::vector<unsigned char> devmode;
    std::map<std::string, std::string> settings;
    bool announced = false;
    std::vector<UniEscapeRecord> log;

    // The job data stream: marker, header size, version, count, item area length, then items
    // (tag, size, data padded to four bytes) up to the end tag. The header and footer block is
    // kept (item 0x2004).
    void TakeJobData(const unsigned char* in, int inputSize) {
        // Five header fields of four bytes make the 20. Shorter input is ignored, and what was
        // kept before stays.
        if (!in || inputSize < 20) return;
        auto word = [in](size_t at) {
            uint32_t v = 0;
            std::memcpy(&v, in + at, 4);
            return v;
        };
        if (word(0) != 0xFFFFFFFEu) return;
        const size_t length = static_cast<size_t>(inputSize);
        // Only the marker of the header is tested. The walk is bounded by the real input size, not
        // by the count or length that the stream states.
        size_t at = 20;
        while (at + 8 <= length) {
            const uint32_t tag = word(at), size = word(at + 4);
            // The size is compared with what is left instead of being added to the position, so a
            // huge value cannot overflow. The loop condition keeps the subtraction from going
            // below zero. Items taken before a bad one stay in force.
            if (tag == 0xFFFFFFFFu || size > length - at - 8) break;
            // A longer item is cut to the block size and a shorter one is passed over, so
            // headerFooter keeps its fixed length.
            if (tag == 0x2004 && size >= kHeaderFooterSize) {
                headerFooter.assign(in + at + 8, in + at + 8 + kHeaderFooterSize);
            }
            if (tag == 0x2001) {
                // feature\0option\0 ... pairs
                const char* text = reinterpret_cast<const char*>(in + at + 8);
                size_t i = 0;
                while (i < size) {
                    // strnlen stops at the item's end, so a missing final zero byte does not lead
                    // into the next item. For "HFDateToPrint\0On\0" the feature takes 13
                    // characters, i becomes 14, and the option "On" moves it to 17.
                    const std::string feature(text + i, strnlen(text + i, size - i));
                    i += feature.size() + 1;
                    // An empty name ends the list, and a name with nothing after it is dropped.
                    if (i >= size || feature.empty()) break;
                    const std::string option(text + i, strnlen(text + i, size - i));
                    i += option.size() + 1;
                    settings[feature] = option;
                }
            }
            // Eight bytes of tag and size, then the data rounded up to four: a size of 5 moves on
            // by 8 + 8 = 16. Widening to size_t first keeps the rounding of a large size from
            // wrapping at 32 bits.
            at += 8 + ((static_cast<size_t>(size) + 3) & ~size_t{3});
        }
    }

    // The renderer places the items by the job's settings and numbers the page.
    void FillPlaces(unsigned char* block) const {
        // The row number is also the item's slot in the block: row 0 goes to byte 4, row 5 to byte
        // 14. Rows must not be reordered.
        static const char* const kItems[6][2] = {
            {"HFUserNameToPrint", "HFUserNamePosition"}, {"HFUserIDToPrint", "HFUserIDPosition"},
            {"HFDocNameToPrint", "HFDocNamePosition"},   {"HFPageNumberToPrint", "HFPageNumberPosition"},
            {"HFDateToPrint", "HFDatePosition"},         {"HFTimeToPrint", "HFTimePosition"}};
        // The high byte runs 1, 2, 3 from left to right; the low byte is 1 at the top and 3 at the
        // bottom.
        static const std::pair<const char*, int16_t> kPlaces[] = {{"LeftTop", 0x0101},    {"Top", 0x0201},
                                                                  {"RightTop", 0x0301},   {"LeftBottom", 0x0103},
                                                                  {"Bottom", 0x0203},     {"RightBottom", 0x0303}};
        for (int item = 0; item < 6; ++item) {
            // Stays -1 when the item is not "On", has no position setting or names a place that is
            // not in the table.
            int16_t place = -1;
            const auto on = settings.find(kItems[item][0]);
            const auto where = settings.find(kItems[item][1]);
            if (on != settings.end() && on->second == "On" && where != settings.end()) {
                for (const auto& [name, code] : kPlaces) {
                    if (where->second == name) place = code;
                }
            }
            std::memcpy(block + 4 + item * 2, &place, 2);
        }
        // The field has 16 bits, so only the low half of the page number is stored.
        const uint16_t page = static_cast<uint16_t>(pageNumber);
        std::memcpy(block + 732, &page, 2);
    }

    // Returns 0 for no answer, 1 for done, or a byte count for the queries. Each case tests the
    // buffer before it reads or writes, because callers may pass null or short ones.
    int Answer(HDC hdc, int escape, int inputSize, const void* input, int outputSize, void* output) {
        auto* out = static_cast<unsigned char*>(output);
        const auto* in = static_cast<const unsigned char*>(input);
        switch (escape) {
            case kPageInfo: {
                if (outputSize < kPageRecordSize || !out) return 0;
                // Clearing first leaves the left and top of both rectangles, and whatever else is
                // not set below, at zero.
                std::memset(out, 0, kPageRecordSize);
                // The page that ends gets the overlays; the document's end (1) adds none.
                uint32_t documentEnd = 0;
                if (in && inputSize >= 4) std::memcpy(&documentEnd, in, 4);
                if (documentEnd != 0) return 1;
                PutLong(out + 4, 1);
                // The size test comes first, so the four bytes are read only when a block is
                // there. One of them being nonzero is enough.
                const bool printHeaderFooter = headerFooter.size() == kHeaderFooterSize &&
                                          (headerFooter[0] | headerFooter[1] | headerFooter[2] | headerFooter[3]);
                PutLong(out + 8, printHeaderFooter ? 1 : 0);
                // The rectangles start at 12 and 28, so the widths land at 20 and 36 and the
                // heights at 24 and 40, which ends the record at 44.
                for (int rect = 0; rect < 2; ++rect) {
                    PutLong(out + 12 + rect * 16 + 8, width);
                    PutLong(out + 12 + rect * 16 + 12, height);
                }
                return 1;
            }
            case kWatermarkBracket:
            case kHeaderFooterBracket:
                if (out && outputSize >= 4) std::memset(out, 0, 4);
                return 1;
            case kWatermarkOffset: {
                if (inputSize < 8 || !in) return 0;
                int32_t x = 0, y = 0;
                std::memcpy(&x, in, 4);
                std::memcpy(&y, in + 4, 4);
                // Sets the origin outright instead of adding to it, so a second offset replaces
                // the first and 0, 0 takes it back.
                SetViewportOrgEx(hdc, x, y, nullptr);
                return 1;
            }
            case kReadHeaderFooter:
                // Without the job's header and footer settings the items cannot be placed: no
                // answer, and the plug-in makes the block itself.
                if (headerFooter.size() != kHeaderFooterSize || outputSize < kHeaderFooterSize || !out ||
                    settings.count("HFUserNameToPrint") == 0) {
                    return 0;
                }
                std::memcpy(out, headerFooter.data(), kHeaderFooterSize);
                // Works on the caller's copy, so the kept block does not take on places or a page
                // number.
                FillPlaces(out);
                return 1;
            case kWriteHeaderFooter:
                if (inputSize < kHeaderFooterSize || !in) return 0;
                headerFooter.assign(in, in + kHeaderFooterSize);
                return 1;
            case kPageNumber:
                if (outputSize < 4 || !out) return 0;
                PutLong(out, static_cast<long>(pageNumber));
                return 1;
            case kJobId:
                if (outputSize < 4 || !out) return 0;
                PutLong(out, static_cast<long>(jobId));
                return 1;
            case kDeviceState:
                if (outputSize < 12 || !out) return 0;
                std::memset(out, 0, 12);
                return 1;
            case kAddedPage:
                return 1;
            case kWriteJobData:
                TakeJobData(in, inputSize);
                return 1;
            case kStartDoc:
                announced = true;
                return 1;
            case kQuery: {
                if (inputSize < 8 || !in) return 0;
                uint32_t id = 0;
                std::memcpy(&id, in, 4);
                if (id == kQueryDocAnnounced) {
                    // Two longs are cleared and the first is set to 2 once kStartDoc has come.
                    // Nothing sets announced back to false, so it holds for this object's life.
                    if (outputSize < 8 || !out) return 0;
                    std::memset(out, 0, 8);
                    PutLong(out, announced ? 2 : 0);
                    return 8;
                }
                if (id == kQueryDevmode && !devmode.empty()) {
                    const int size = static_cast<int>(devmode.size());
                    // A caller first asks with no room to learn the size, then again with a
                    // buffer. With no DEVMODE set, the query ends in 0 below.
                    if (outputSize == 0) return size;
                    if (outputSize < size || !out) return 0;
                    std::memcpy(out, devmode.data(), devmode.size());
                    return size;
                }
                return 0;
            }
            default:
                return 0;
        }
    }
};

UniRenderSide::UniRenderSide(const std::u16string& printer) : state_(std::make_shared<State>()), printer_(printer) {
    // The handler captures this pointer and not "this", so the state lives as long as the handler
    // does.
    std::shared_ptr<State> state = state_;
    SetEscapeHandler(printer, [state](HDC__* hdc, const std::u16string&, int escape, int inputSize, const void* input,
                                      int outputSize, void* output) {
        // The drawing layer's lock is never held while a handler runs, so moving the viewport
        // under this object's own lock cannot wait on a drawing.
        std::lock_guard<std::mutex> guard(state->lock);
        UniEscapeRecord record;
        record.escape = escape;
        // The bytes are copied because the log outlives the caller's buffer.
        if (input && inputSize > 0) {
            const auto* bytes = static_cast<const unsigned char*>(input);
            record.input.assign(bytes, bytes + inputSize);
        }
        record.answer = state->Answer(hdc, escape, inputSize, input, outputSize, output);
        const int answer = record.answer;
        // Unknown escapes are logged too, with the answer 0, in the order in which they took the
        // lock.
        state->log.push_back(std::move(record));
        return answer;
    });
}

UniRenderSide::~UniRenderSide() { SetEscapeHandler(printer_, nullptr); }

void UniRenderSide::SetPageArea(long width, long height) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->width = width;
    state_->height = height;
}

// Copies the bytes, so the caller may free them afterwards. A size of 0 empties the copy, and
// kQueryDevmode is then no longer answered.
void UniRenderSide::SetDevmode(const void* devmode, size_t size) {
    std::lock_guard<std::mutex> guard(state_->lock);
    const auto* bytes = static_cast<const unsigned char*>(devmode);
    state_->devmode.assign(bytes, bytes + size);
}

void UniRenderSide::SetJobId(unsigned id) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->jobId = id;
}

// Nothing here counts pages: the number stays until the next call and serves both kPageNumber and
// the header and footer block.
void UniRenderSide::SetPageNumber(unsigned number) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->pageNumber = number;
}

// Returns a copy made under the lock, so the caller can read it while further escapes come in.
std::vector<UniEscapeRecord> UniRenderSide::Log() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->log;
}

// Empties only the log; settings, header and footer block and page data stay.
void UniRenderSide::ClearLog() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->log.clear();
}

}  // namespace KwPlat
