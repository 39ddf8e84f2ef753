/*
 * Registers the console variables that switch and tune debug output. Each object registers its
 * name during static initialisation and unregisters on destruction, so a variable can be set from
 * the console or a config file without any call here. The switches all start as false, so nothing
 * is enabled by default. The name string is the key that consoles and config files use, so
 * changing it orphans saved settings even when the C++ name stays.
 */
#include "System/TarnwickDebugConsoleVariables.h"

namespace TarnwickDebugCVars
{
TAutoConsoleVariable<bool> ShowSmartObject(TEXT("tw.stt.ShowSmartObject"), false, TEXT("Shows Debug Data above each smart object"),
                                           ECVF_Default);
// A separate variable from the switch above: setting a distance leaves ShowSmartObject as it was.
// In Unreal units the default 2500 is 25 metres.
TAutoConsoleVariable<float> ShowSmartObjectDistance(TEXT("tw.stt.ShowSmartObjectDistance"), 2500.0f,
                                                    TEXT("Threshold on how far away from the player we show the debug data"),
                                                    ECVF_Default);
TAutoConsoleVariable<bool> DebugCamera(TEXT("tw.DebugCamera"), false, TEXT("Toogles debug log for the player camera"), ECVF_Default);
TAutoConsoleVariable<bool> SpringArmDebug(TEXT("tw.camera.springarm.debug"), false, TEXT("Toogles debug draw and log for SpringArm"),
                                          ECVF_Default);
TAutoConsoleVariable<bool> DebugNavGrid(TEXT("tw.DebugNavGrid"), false, TEXT("Toggles debug log for the nav grid"), ECVF_Default);
TAutoConsoleVariable<bool> DebugMovementTrailCapsule(TEXT("tw.DebugMovementTrailCapsule"), false,
                                                     TEXT("Should the debug movement trail render as a capsule"), ECVF_Default);
// Measured in seconds, not distance, so the same value spans a longer path for a faster mover.
TAutoConsoleVariable<float> DebugMovementTrailLength(TEXT("tw.DebugMovementTrailLength"), 0.0f,
                                                     TEXT("The length of the debug movement trail in seconds"), ECVF_Default);

TAutoConsoleVariable<float> DebugTextDistanceRenderThreshold(
    TEXT("tw.DebugText.DistanceRenderThreshold"), 2400.0f, TEXT("At what distance should we stop showing the debug above the actor"),
    ECVF_Default);
TAutoConsoleVariable<float> DebugTextDesiredPixelOffset(TEXT("tw.DebugText.DesiredPixelOffset"), 6.0f,
                                                        TEXT("Offsets each string entry for an actor"), ECVF_Default);
TAutoConsoleVariable<bool> FoliageDrawDuplicateInstanceLocations(TEXT("tw.foliage.DrawDuplicateInstanceLocations"), false,
                                                                 TEXT("Enable to draw boxes around duplicate instance locations"),
                                                                 ECVF_Default);
TAutoConsoleVariable<bool> DebugWorldBounds(TEXT("rz.DebugWorldBounds"), false, TEXT("Enable debug drawing for world bounds component."),
                                            ECVF_Default);
// This name has no prefix, so typing tw. or rz. in the console does not bring it up.
TAutoConsoleVariable<bool> FoliageParallelFor(TEXT("FoliageParallelFor"), false, TEXT(""), ECVF_Default);
// Console names are looked up without regard to case, so RZ. here and rz. on DebugWorldBounds are
// one prefix.
TAutoConsoleVariable<bool> ShowLoadingScreenReason(TEXT("RZ.ShowLoadingScreenReason"), false,
                                                   TEXT("If true, the loading screen will show the reason for loading."), ECVF_Default);
}
