/*
 * Packs tagged data items into one job data stream and reads such a stream back. AddItem stores
 * padded copies and keeps a running length, Build lays them out behind a header and reuses the
 * result until an item is added, and WalkJobDataStream hands the items to a callback. The size
 * word holds the unpadded size, so the reader has to round it again to find the next item.
 */
#include "jobheader/renderdata.h"

#include <cstring>

#include "base/strutil.h"

namespace Kwpf {

CRenderSendData::~CRenderSendData() = default;

DWORD CRenderSendData::AddItem(DWORD tag, DWORD size, const void* data) {
    if (size == 0 || !data) return 0;
    const DWORD rounded = RoundJobDataSize(size);
    // A stream length must stay representable; an item that would overflow it is refused.
    if (rounded < size || dataLength_ > 0xFFFFFFFFu - kJobDataFixedSize - kJobDataItemHeaderSize - rounded) return 0;
    Item item{tag, size, std::vector<BYTE>(rounded, 0)};
    std::memcpy(item.data.data(), data, size);
    items_.push_back(std::move(item));
    // A 5-byte item is padded to 8 and adds 16 here, so a stream holding only that item is 28 + 16
    // = 44 bytes.
    dataLength_ += kJobDataItemHeaderSize + rounded;
    changed_ = true;
    return size;
}

DWORD CRenderSendData::Build(DWORD* size, const BYTE** stream) {
    if (!size || !stream) return 0;
    if (items_.empty() && dataLength_ == 0) return 0;
    if (changed_) {
        std::vector<BYTE> out(static_cast<size_t>(dataLength_) + kJobDataFixedSize, 0);
        BYTE* at = out.data();
        PutDwordLE(at, kJobDataStreamMarker);
        PutDwordLE(at + 4, kJobDataHeaderSize);
        PutDwordLE(at + 8, kJobDataVersion);
        PutDwordLE(at + 12, static_cast<DWORD>(items_.size()));
        PutDwordLE(at + 16, dataLength_);
        at += 20;
        for (const Item& item : items_) {
            PutDwordLE(at, item.tag);
            PutDwordLE(at + 4, item.size);
            std::memcpy(at + 8, item.data.data(), item.data.size());
            at += kJobDataItemHeaderSize + item.data.size();
        }
        PutDwordLE(at, kJobDataEndTag);
        PutDwordLE(at + 4, 0);
        built_ = std::move(out);
        changed_ = false;
    }
    *size = static_cast<DWORD>(built_.size());
    *stream = built_.data();
    return *size;
}

long long WalkJobDataStream(const BYTE* stream, size_t length, const JobDataVisitor& visit) {
    if (!stream || length < 16) return -1;
    if (GetDwordLE(stream) != kJobDataStreamMarker) return -1;
    const DWORD headerSize = GetDwordLE(stream + 4);
    if (headerSize < kJobDataHeaderSize) return -1;
    if (GetDwordLE(stream + 8) < 0x10000) return -1;
    if (static_cast<LONG>(GetDwordLE(stream + 12)) < 0) return -1;
    // The header size counts from offset 8, so the usual 12 puts the first item at 20; a larger
    // header is skipped over whole.
    size_t at = 8 + static_cast<size_t>(headerSize);
    for (;;) {
        // Testing at against length first keeps length - at from wrapping when the header size
        // points past the end.
        if (at > length || length - at < 4) return -1;
        const DWORD tag = GetDwordLE(stream + at);
        // The walk stops at this tag, not after the header's item count, which is checked only for
        // its sign.
        if (tag == kJobDataEndTag) {
            // The zero word after the end tag is part of the stream when it is there.
            return static_cast<long long>(length - at >= 8 ? at + 8 : at + 4);
        }
        if (length - at < kJobDataItemHeaderSize) return -1;
        const DWORD size = GetDwordLE(stream + at + 4);
        const size_t rounded = (static_cast<size_t>(size) + 3) & ~static_cast<size_t>(3);
        if (length - at - kJobDataItemHeaderSize < rounded) return -1;
        if (visit) visit(tag, size, stream + at + kJobDataItemHeaderSize);
        at += kJobDataItemHeaderSize + rounded;
    }
}

}  // namespace Kwpf
