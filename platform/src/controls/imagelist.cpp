// Image lists: pictures of one size made from icons, kept as copies so that the icon may be
// destroyed at once, and drawn by index with their transparency.
#include <kwplat/imagelist.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "kernel/image_internal.h"

using namespace KwPlatInternal;

namespace {

// The size is set once by ImageList_Create, and each picture passes through Fit before it is
// stored, so all pictures of a list share that size.
struct ImageListState {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // A picture's index is its position here, so removing one renumbers those after it.
    std::vector<ImageData> pictures;
};

// Handles are numbers of our own: one that was destroyed (or never made) is refused, never
// followed.
struct Registry {
    // Guards both the map and the counter; it must be held for as long as a reference into `lists`
    // is in use.
    std::mutex lock;
    std::map<HIMAGELIST, ImageListState> lists;
    // Starts above zero, so that no early handle equals the null that means failure, and only
    // grows, so a destroyed list's number is not handed out again at once.
    uintptr_t next = 0x1000;
};

Registry& Lists() {
    static Registry registry;
    return registry;
}

// The icon's picture at the list's size (nearest pixel when the sizes differ).
ImageData Fit(const ImageData& icon, int cx, int cy) {
    ImageData out;
    out.type = IMAGE_ICON;
    out.width = cx;
    out.height = cy;
    out.bitCount = icon.bitCount;
    out.pixels.resize(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    for (int y = 0; y < cy; ++y) {
        // Scales by integer division in 64 bits: from height 32 to 16, row 5 reads row 10; from 16
        // to 32 it reads row 2. As y stays below cy, the result stays below the icon's height.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * icon.height / cy);
        for (int x = 0; x < cx; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * icon.width / cx);
            out.pixels[static_cast<size_t>(y) * cx + x] =
                icon.pixels[static_cast<size_t>(sy) * static_cast<size_t>(icon.width) + static_cast<size_t>(sx)];
        }
    }
    return out;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int) {
    // The upper limit bounds the pixels Fit allocates for one picture. The initial count is
    // checked but reserves nothing.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096 || cInitial < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry& r = Lists();
    std::lock_guard<std::mutex> guard(r.lock);
    HIMAGELIST handle = reinterpret_cast<HIMAGELIST>(r.next);
    r.next += 0x10;
    // Indexing the map creates the entry, which is then filled in while the lock is still held.
    ImageListState& state = r.lists[handle];
    state.cx = cx;
    state.cy = cy;
    state.flags = flags;
    return handle;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
    Registry& r = Lists();
    std::lock_guard<std::mutex> guard(r.lock);
    // Erasing the entry frees its pictures too; a second call with the same handle finds nothing
    // and answers FALSE.
    return r.lists.erase(himl) != 0 ? TRUE : FALSE;
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
    ImageData icon;
    // Fit indexes the pixels without checks of its own, so an icon whose pixel array is smaller
    // than width times height is refused here. The icon is read before the registry is locked.
    if (!hicon || !GetImageData(hicon, icon) || icon.width <= 0 || icon.height <= 0 ||
        icon.pixels.size() < static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height)) {
        return -1;
    }
    Registry& r = Lists();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.lists.find(himl);
    if (it == r.lists.end()) return -1;
    ImageListState& state = it->second;
    ImageData picture = Fit(icon, state.cx, state.cy);
    // Index -1 appends and answers the new index; any other index must name an existing picture,
    // which is replaced in place.
    if (i == -1) {
        state.pictures.push_back(std::move(picture));
        return static_cast<int>(state.pictures.size()) - 1;
    }
    if (i < 0 || static_cast<size_t>(i) >= state.pictures.size()) return -1;
    state.pictures[static_cast<size_t>(i)] = std::move(picture);
    return i;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
    Registry& r = Lists();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.lists.find(himl);
    if (it == r.lists.end()) return FALSE;
    std::vector<ImageData>& pictures = it->second.pictures;
    // Index -1 empties the list, but its handle and picture size stay valid for new icons.
    if (i == -1) {
        pictures.clear();
        return TRUE;
    }
    if (i < 0 || static_cast<size_t>(i) >= pictures.size()) return FALSE;
    // Later pictures move down by one: after removing index 1 of three, the old index 2 is index
    // 1.
    pictures.erase(pictures.begin() + i);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
    Registry& r = Lists();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.lists.find(himl);
    // An unknown handle answers 0, just like an empty list.
    return it == r.lists.end() ? 0 : static_cast<int>(it->second.pictures.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    // Both pointers are required, and neither is written unless the handle is known.
    if (!cx || !cy) return FALSE;
    Registry& r = Lists();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.lists.find(himl);
    if (it == r.lists.end()) return FALSE;
    *cx = it->second.cx;
    *cy = it->second.cy;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    // The picture is copied under the lock and drawn after its release, so drawing holds up no
    // other image list call and the list may change meanwhile.
    ImageData picture;
    {
        Registry& r = Lists();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.lists.find(himl);
        if (it == r.lists.end() || i < 0 || static_cast<size_t>(i) >= it->second.pictures.size()) return FALSE;
        picture = it->second.pictures[static_cast<size_t>(i)];
    }
    // The picture's own transparency is kept in every style but the mask and image ones.
    const UINT flags = (fStyle & ILD_MASK) ? DI_MASK : (fStyle & ILD_IMAGE) ? DI_IMAGE : DI_NORMAL;
    return DrawPicture(hdcDst, x, y, picture, 0, 0, flags);
}

size_t KwPlat::CountImageLists() {
    Registry& r = Lists();
    std::lock_guard<std::mutex> guard(r.lock);
    // Counts the lists created and not yet destroyed, empty ones included.
    return r.lists.size();
}
