#include "TarnwickGameModule.h"

#include "Character/RZ_DarerOroriCharacterMovementComponent.h"
#include "Character/TarnwickPlayerGnome.h"
#include "Misc/App.h"
#include "Modules/ModuleManager.h"

void FTarnwickGameModule::StartupModule()
{
    // Gnomes move with the gnome movement component (climbing, ziplines, parachute, slide, flight).
    ACharacter::SetMovementComponentClass(ATarnwickPlayerGnome::StaticClass(), URZ_DarerOroriCharacterMovementComponent::StaticClass());
}

void FTarnwickGameModule::ShutdownModule()
{
    ACharacter::SetMovementComponentClass(ATarnwickPlayerGnome::StaticClass(), nullptr);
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
