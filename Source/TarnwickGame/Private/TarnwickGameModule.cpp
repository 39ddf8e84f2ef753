#include "TarnwickGameModule.h"

#include "Character/RZ_DarerOroriCharacterMovementComponent.h"
#include "Player/TarnwickPlayerGnome.h"
#include "Misc/App.h"
#include "Modules/ModuleManager.h"
#include "Player/RZ_PlayerIdentityComponent.h"
#include "Player/TarnwickPlayerState.h"
#include "Rendering/RenderingPlatform.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Viewport/TarnwickGameViewportClient.h"

void FTarnwickGameModule::StartupModule()
{
    // Gnomes move with the gnome movement component (climbing, ziplines, parachute, slide, flight).
    ACharacter::SetMovementComponentClass(ATarnwickPlayerGnome::StaticClass(), URZ_DarerOroriCharacterMovementComponent::StaticClass());
    // Player spawning reaches the identities through the controller's identity component.
    URZ_PlayerIdentityComponent::BindPlayerSpawnLinks();
    // The world-rendering tasks switch the game instance's viewport client.
    UTarnwickGameViewportClient::BindWorldRenderingFlag();
    // Gathering reveals the HUD's inventory and crafting shortcuts through the player's UI visibility.
    ATarnwickPlayerState::BindInventoryUIVisibility();
    // Hardware ray tracing stays off on AMD adapters, whatever the settings ask.
    UTarnwickSettingsLocal::ApplyGraphicsAdapterRule(GRHIVendorName);
}

void FTarnwickGameModule::ShutdownModule()
{
    ACharacter::SetMovementComponentClass(ATarnwickPlayerGnome::StaticClass(), nullptr);
    URZ_PlayerIdentityComponent::UnbindPlayerSpawnLinks();
    UTarnwickGameViewportClient::UnbindWorldRenderingFlag();
    ATarnwickPlayerState::UnbindInventoryUIVisibility();
}

namespace
{
// The primary game module names the project while the program loads, before any module starts.
struct FTarnwickProjectNameInstaller
{
    FTarnwickProjectNameInstaller() { FApp::SetProjectName(TEXT("Tarnwick")); }
};
const FTarnwickProjectNameInstaller GTarnwickProjectNameInstaller;
}

IMPLEMENT_PRIMARY_GAME_MODULE(FTarnwickGameModule, TarnwickGame, "Tarnwick")
