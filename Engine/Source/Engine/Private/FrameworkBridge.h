#pragma once

// The game framework classes (game mode, game state, player controller, local player) live beside
// the world in this module; this header brings in the ones that exist.

#if __has_include("GameFramework/GameModeBase.h")
#include "GameFramework/GameModeBase.h"
#define TW_WITH_GAMEMODE 1
#else
#define TW_WITH_GAMEMODE 0
#endif

#if __has_include("GameFramework/GameStateBase.h")
#include "GameFramework/GameStateBase.h"
#define TW_WITH_GAMESTATE 1
#else
#define TW_WITH_GAMESTATE 0
#endif

#if __has_include("GameFramework/PlayerController.h")
#include "GameFramework/PlayerController.h"
#define TW_WITH_PLAYERCONTROLLER 1
#else
#define TW_WITH_PLAYERCONTROLLER 0
#endif

#if __has_include("Engine/LocalPlayer.h")
#include "Engine/LocalPlayer.h"
#define TW_WITH_LOCALPLAYER 1
#else
#define TW_WITH_LOCALPLAYER 0
#endif
