// The PostScript texts that put a job's watermark on its pages: the procedure the first page
// defines in the printer, and per page the watermark under the page's marks (end of page setup)
// or over them (before showpage), with the transformations that place it on the cell, the page
// or the whole sheet.
#pragma once
#include <string>

#include "pagecontent/wmpagecontext.h"

namespace Kwpf {

struct WatermarkDesc;

// The three page texts; each appends to `text`, or nothing when its conditions fail.
void BuildBackgroundWatermark(const WatermarkPageContext& context, std::string& text);
void BuildWatermarkProcedure(const WatermarkPageContext& context, std::string& text);
void BuildForegroundWatermark(const WatermarkPageContext& context, std::string& text);

// The transform fragments, in output order; each empty when its condition fails.
std::string MakeOriginShift(const WatermarkPageContext& context);
std::string MakeInitClip(const WatermarkPageContext& context);
std::string MakeInitMatrix(const WatermarkPageContext& context);
std::string MakeNupTranslate(const WatermarkPageContext& context);
std::string MakeNupRotate(const WatermarkPageContext& context);
std::string MakeDeviceScale(const WatermarkPageContext& context);
std::string MakeImageableClip(const WatermarkPageContext& context);
std::string MakeImageRotation(const WatermarkPageContext& context);
std::string MakeMirroring(const WatermarkPageContext& context);
std::string MakePageTransforms(const WatermarkPageContext& context);
std::string MakeImageTransforms(const WatermarkPageContext& context);

// The page assemblies and their bodies.
void AppendPageWatermark(const WatermarkPageContext& context, std::string& text);
void AppendSinglePageWatermark(const WatermarkPageContext& context, std::string& text);
void AppendScaledSheetWatermark(const WatermarkPageContext& context, std::string& text);
void AppendTextWatermarkBody(const WatermarkPageContext& context, std::string& text);
void AppendBitmapWatermarkBody(const WatermarkPageContext& context, std::string& text);

}  // namespace Kwpf
