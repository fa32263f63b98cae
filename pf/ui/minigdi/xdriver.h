// The drawing back-ends of a drawing scope: the interface, the base that binds a back-end to an
// output buffer, the output buffer itself and the screen back-end.
#pragma once
#include "minigdi/gditypes.h"

#include <cstdint>

namespace Kwpf {

// A growable byte buffer whose data is always followed by a NUL byte, so that text written into
// it reads as one C string. The heap block holds: used (u32), capacity (u32), then capacity + 4
// bytes of data.
class CXSpooler {
public:
    static constexpr uint32_t kInitialCapacity = 1024;
    static constexpr uint32_t kHeaderBytes = 8;

    CXSpooler() = default;
    CXSpooler(const CXSpooler&) = delete;
    CXSpooler& operator=(const CXSpooler&) = delete;
    virtual ~CXSpooler();  // 0

    // Allocates a block of capacity 1,024 when there is none; false when memory is exhausted.
    static bool Create(BYTE*& block);
    // Appends bytes: a block too small for them and the NUL grows by the length rounded down to
    // a multiple of 1,024 plus 1,024. False (nothing appended) when it cannot grow.
    static bool Append(BYTE*& block, const void* bytes, uint32_t length);

    bool Create() { return Create(m_block); }
    bool Append(const void* bytes, uint32_t length) { return Append(m_block, bytes, length); }
    // Used becomes 0 and the data the empty string.
    void Clear();

    BYTE* Block() { return m_block; }
    BYTE*& BlockRef() { return m_block; }
    uint32_t Used() const;
    uint32_t Capacity() const;
    // The data, NUL-terminated ("" without a block).
    const char* Data() const;

private:
    BYTE* m_block = nullptr;
};

class IXDriver {
public:
    virtual ~IXDriver() = default;                                                        // 0
    virtual bool GetResolution(const DrawTarget& target, int32_t& x, int32_t& y) = 0;    // 1
    virtual bool EndDrawing() = 0;                                                        // 2
    virtual bool StrokePath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                            const PenDesc* pen) = 0;                                      // 3
    virtual bool StrokeAndFillPath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                                   const PenDesc* pen, const BrushDesc* fill) = 0;        // 4
    virtual bool FillPath(const DrawTarget* target, const PointList* points, const BrushDesc* fill) = 0;  // 5
    virtual bool DrawBitmap(const DrawTarget* target, const RECT& device, const DibImage* image,
                            DWORD rop) = 0;                                               // 6
    virtual void AttachSpooler(CXSpooler* spooler) = 0;                                   // 7
    virtual bool WriteBytes(const void* bytes, int32_t length) = 0;                       // 8
    virtual bool WriteString(const char* text) = 0;                                       // 9
};

// A back-end bound to an output buffer (not owned).
class CXDriver : public IXDriver {
public:
    void AttachSpooler(CXSpooler* spooler) override;                  // 7
    bool WriteBytes(const void* bytes, int32_t length) override;      // 8
    bool WriteString(const char* text) override;                      // 9

    CXSpooler* Spooler() const { return m_spooler; }

protected:
    CXSpooler* m_spooler = nullptr;
};

// The screen back-end: draws the shapes with GDI paths on the target's DC.
class CXDriverDisp : public CXDriver {
public:
    bool GetResolution(const DrawTarget& target, int32_t& x, int32_t& y) override;       // 1
    bool EndDrawing() override;                                                           // 2
    bool StrokePath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                    const PenDesc* pen) override;                                         // 3
    bool StrokeAndFillPath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                           const PenDesc* pen, const BrushDesc* fill) override;           // 4
    bool FillPath(const DrawTarget* target, const PointList* points, const BrushDesc* fill) override;  // 5
    bool DrawBitmap(const DrawTarget* target, const RECT& device, const DibImage* image, DWORD rop) override;  // 6
};

}  // namespace Kwpf
