#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/Object.h"

class UCanvas;

// One line a debug display wrote: its text, colour and place on the canvas.
struct FDisplayDebugLine
{
    FString Text;
    FColor Color = FColor::White;
    float X = 0.0f;
    float Y = 0.0f;
};

// Writes the lines of a HUD's debug display one under the other, each in the colour set last. Nothing
// is rendered here: the lines are kept for whoever shows them (a window, a test).
class FDisplayDebugManager
{
public:
    // Starts a display at a place, forgetting the lines of the last one.
    void Initialize(UCanvas* InCanvas, FVector2D InitialPosition);
    void SetDrawColor(const FColor& NewColor) { DrawColor = NewColor; }
    // Writes one line at the current place (indented by XOffset) and moves one line down.
    void DrawString(const FString& Text, float XOffset = 0.0f);
    void AddColumnIfNeeded() {}

    float GetYStep() const { return LineHeight; }
    float GetXPos() const { return CurrentPosition.X; }
    float GetYPos() const { return CurrentPosition.Y; }
    void SetYPos(float NewY) { CurrentPosition.Y = NewY; }
    const TArray<FDisplayDebugLine>& GetLines() const { return Lines; }

    static constexpr float LineHeight = 12.0f;

private:
    UCanvas* Canvas = nullptr;
    FVector2D CurrentPosition = FVector2D::ZeroVector;
    FColor DrawColor = FColor::White;
    TArray<FDisplayDebugLine> Lines;
};

// What a HUD draws on for one frame: its size and its debug display.
class UCanvas : public UObject
{
    DECLARE_CLASS(UCanvas, UObject)

public:
    UCanvas() = default;

    float SizeX = 1280.0f;
    float SizeY = 720.0f;
    FDisplayDebugManager DisplayDebugManager;
};

// The debug categories a HUD shows this frame ("showdebug <name>" toggles one).
class FDebugDisplayInfo
{
public:
    FDebugDisplayInfo() = default;
    explicit FDebugDisplayInfo(const TArray<FName>& InDisplayNames) : DisplayNames(InDisplayNames) {}

    bool IsDisplayOn(FName DisplayName) const { return DisplayNames.Contains(DisplayName); }
    const TArray<FName>& GetDisplayNames() const { return DisplayNames; }

private:
    TArray<FName> DisplayNames;
};
