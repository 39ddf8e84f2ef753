#pragma once

#include "CoreTypes.h"

// The colour-vision deficiency the renderer simulates or corrects for.
enum class EColorVisionDeficiency : uint8
{
    NormalVision,
    Deuteranope,
    Protanope,
    Tritanope,
};

// What the windowing renderer is told to draw with. Nothing is drawn here: the renderer keeps the
// settings it was given.
class FSlateRenderer
{
public:
    // Severity is kept between 0 and 10.
    void SetColorVisionDeficiencyType(EColorVisionDeficiency Type, int32 Severity, bool bCorrectDeficiency,
                                      bool bShowCorrectionWithDeficiency);

    EColorVisionDeficiency GetColorVisionDeficiencyType() const { return DeficiencyType; }
    int32 GetColorVisionDeficiencySeverity() const { return DeficiencySeverity; }
    bool GetCorrectDeficiency() const { return bCorrectDeficiency; }
    bool GetShowCorrectionWithDeficiency() const { return bShowCorrectionWithDeficiency; }
    // How many times the type was set (so callers can tell a push from none).
    int32 GetNumColorVisionDeficiencyChanges() const { return NumChanges; }
    // Back to normal vision, as at start (for hosts and tests).
    void ResetColorVisionDeficiency();

private:
    EColorVisionDeficiency DeficiencyType = EColorVisionDeficiency::NormalVision;
    int32 DeficiencySeverity = 0;
    bool bCorrectDeficiency = false;
    bool bShowCorrectionWithDeficiency = false;
    int32 NumChanges = 0;
};

// The process's windowing application: here the owner of the renderer, and whether it runs. A
// program with a window starts it (Create) and stops it (Shutdown) around the window's life; a
// headless run never does. Get works either way. Game thread only.
class FSlateApplication
{
public:
    static FSlateApplication& Get();
    static void Create() { bRunning = true; }
    static void Shutdown() { bRunning = false; }
    static bool IsInitialized() { return bRunning; }
    FSlateRenderer* GetRenderer() { return &Renderer; }

private:
    FSlateRenderer Renderer;
    static inline bool bRunning = false;
};
