#pragma once

#include "CoreMinimal.h"
#include "Engine/GameViewportClient.h"

// The common UI's game viewport client: the engine's, as the base that a game's viewport client
// derives from so that its local players' UI action routers sit behind the game viewport. The
// headless viewport takes no input of its own, so it adds nothing to the engine's behaviour.
class UCommonGameViewportClient : public UGameViewportClient
{
    DECLARE_CLASS(UCommonGameViewportClient, UGameViewportClient)

public:
    UCommonGameViewportClient() = default;
};
