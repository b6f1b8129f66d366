// Fuzz target for the SVG reader's light pass: any bytes, plain or compressed, get a verdict,
// a reason for every file that is no drawing, and references only for a drawing. (The
// drawing itself is librsvg's, in a worker process of its own.)
#include "fuzz_require.h"
#include "svg/core/svg_diagnose.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SvgDiagnosis diagnosis;
    ScreenSvgBytes(data, size, diagnosis);
    if (diagnosis.Verdict != SvgVerdict::Drawing) {
        RequireOneLine(diagnosis.Reason);
        Require(!diagnosis.Sized && diagnosis.References.empty());
        return 0;
    }
    Require(diagnosis.Reason.empty());
    if (diagnosis.Sized)
        Require(std::isfinite(diagnosis.Width) && std::isfinite(diagnosis.Height));
    for (const SvgReference& reference : diagnosis.References)
        RequireOneLine(reference.Text);
    return 0;
}
