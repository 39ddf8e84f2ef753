#pragma once

#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

class ULoadingScreenManager;
class UTextBlock;

// The loading screen's widget: while "RZ.ShowLoadingScreenReason" is on, its reason text shows why
// the loading screen is up (for example the front-end flow's step), kept current every tick.
class URZ_LoadingScreenWidget : public UUserWidget
{
    DECLARE_CLASS(URZ_LoadingScreenWidget, UUserWidget)

public:
    URZ_LoadingScreenWidget() = default;

    void NativeConstruct() override;
    void NativeTick(float InDeltaTime) override;

    // Content's text for the reason, bound by name.
    TObjectPtr<UTextBlock> LoadingReasonText;
    TObjectPtr<ULoadingScreenManager> LoadingScreenManager;
};
