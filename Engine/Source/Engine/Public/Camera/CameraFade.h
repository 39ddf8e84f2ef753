#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"

// A camera's fade to a colour: a manual amount or an automatic animation from one amount to
// another over a time, advanced by the owning camera's update. Nothing is drawn; the amounts,
// colour and flags are what a view would use.
struct FCameraFade
{
    // Starts an automatic fade from FromAlpha to ToAlpha over Duration seconds.
    void StartCameraFade(float FromAlpha, float ToAlpha, float Duration, const FLinearColor& Color, bool bShouldFadeAudio = false,
                         bool bHoldWhenFinished = false);
    // Ends any fade (the amount goes to 0 and fading switches off).
    void StopCameraFade();
    // Sets the amount by hand and switches the automatic fade off (an amount of 0 ends fading).
    void SetManualCameraFade(float InFadeAmount, const FLinearColor& Color, bool bInFadeAudio);
    // Advances the automatic fade; one that finished without holding switches fading off.
    void Update(float DeltaTime);

    bool bEnableFading = false;
    bool bAutoAnimateFade = false;
    bool bHoldFadeWhenFinished = false;
    bool bFadeAudio = false;
    float FadeAmount = 0.0f;
    FLinearColor FadeColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Start and end amounts of the automatic fade.
    FVector2D FadeAlpha = FVector2D::ZeroVector;
    float FadeTime = 0.0f;
    float FadeTimeRemaining = 0.0f;
};
