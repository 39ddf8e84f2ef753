/*
 * Registers the console variables that steer the grid query debug drawing. The tw.GridFilter.Aniso
 * ones are read on the game thread each time the anisotropic filter runs, so a change takes effect
 * at the next call and does not alter which items the filter keeps.
 */
#include "RZ_GridQueryConsoleVariables.h"

namespace RZ_GridQueryCVars
{
TAutoConsoleVariable<bool> DebugBounds(TEXT("tw.Grid.DebugBounds"), false, TEXT("Draw debug bounds for grid instances in the editor."),
                                       ECVF_Default);
TAutoConsoleVariable<bool> DebugFilterByDistance(
    TEXT("tw.Grid.DebugFilterByDistance"), false,
    TEXT("Draw an arrow that goes from the requester of the filter distance to the target location. Green when itpasses the filter, red when it fails the filter. Also print the class name of the target."),
    ECVF_Default);
TAutoConsoleVariable<int32> AnisoShow(TEXT("tw.GridFilter.Aniso.Show"), 0, TEXT("Toggle aniso volume debug."), ECVF_Default);
// The drawing code raises values below 350 to 350.
TAutoConsoleVariable<float> AnisoRange(TEXT("tw.GridFilter.Aniso.Range"), 5000.0f, TEXT("Max forward range for debug volume."),
                                       ECVF_Default);
// Clamped to 16..256 where it is read.
TAutoConsoleVariable<int32> AnisoSegments(TEXT("tw.GridFilter.Aniso.Segments"), 64, TEXT("Segments per ellipse."), ECVF_Default);
// Clamped to 2..64 where it is read; the lower bound also keeps the slice spacing from dividing by
// zero.
TAutoConsoleVariable<int32> AnisoSlices(TEXT("tw.GridFilter.Aniso.Slices"), 7, TEXT("How many ellipse slices to draw."), ECVF_Default);
TAutoConsoleVariable<float> AnisoVisualStartOffset(TEXT("tw.GridFilter.Aniso.VisualStartOffset"), 225.0f,
                                                   TEXT("Offsets the debugger lines."), ECVF_Default);
// The per-item switches react to exactly 1, while tw.GridFilter.Aniso.Show accepts any value other
// than 0.
TAutoConsoleVariable<int32> AnisoPerItemAll(TEXT("tw.GridFilter.Aniso.PerItemAll"), 0, TEXT("Draw per-item test points and boxes."),
                                            ECVF_Default);
TAutoConsoleVariable<int32> AnisoPerItemAccepted(TEXT("tw.GridFilter.Aniso.PerItemAccepted"), 0,
                                                 TEXT("Draw per-item test points and boxes."), ECVF_Default);
TAutoConsoleVariable<int32> AnisoPerItemRejected(TEXT("tw.GridFilter.Aniso.PerItemRejected"), 0,
                                                 TEXT("Draw per-item test points and boxes."), ECVF_Default);
}
