/*
 * Collects debug text as positioned, coloured lines, each string moving the next one down by
 * LineHeight. Initialize discards earlier lines and resets the position and colour.
 */
#include "Engine/Canvas.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCanvas);

void FDisplayDebugManager::Initialize(UCanvas* InCanvas, FVector2D InitialPosition)
{
    Canvas = InCanvas;
    CurrentPosition = InitialPosition;
    DrawColor = FColor::White;
    Lines.Reset();
}

void FDisplayDebugManager::DrawString(const FString& Text, float XOffset)
{
    Lines.Add(FDisplayDebugLine{Text, DrawColor, static_cast<float>(CurrentPosition.X) + XOffset, static_cast<float>(CurrentPosition.Y)});
    CurrentPosition.Y += LineHeight;
}
