// Trace lines of the rendering plug-in: the level, the plug-in's own source name (as the log has
// always shown it) and the calling function go in front of the message.
#pragma once
#include "base/tracelog.h"

#define KWPS_TRACE(level, source, ...) ::Kwps::TraceLog((level), (source), __LINE__, __func__, __VA_ARGS__)

namespace Kwps {
inline constexpr const char* kSrcDllEntry = "pf\\ps\\main\\kwps_rm32_dllentry";
inline constexpr const char* kSrcClassFactory = "pf\\ps\\main\\pluginclassfactory";
inline constexpr const char* kSrcUnknown = "pf\\ps\\main\\renderingunknown";
inline constexpr const char* kSrcDdiHook = "pf\\ps\\main\\ddihook";
inline constexpr const char* kSrcRenderingSystem = "pf\\ps\\main\\pluginrenderingsystem";
inline constexpr const char* kSrcRenderingFunction = "pf\\ps\\main\\renderingfunction";
inline constexpr const char* kSrcPDValue = "pf\\ps\\common\\pdvalue";
inline constexpr const char* kSrcMemory = "pf\\ps\\common\\memory";
inline constexpr const char* kSrcEscape = "pf\\ps\\common\\escape";
}  // namespace Kwps
