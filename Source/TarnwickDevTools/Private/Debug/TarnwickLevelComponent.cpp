/*
 * Makes a level component a source of debug menu content. It registers itself as a debug context
 * in BeginPlay and removes itself in EndPlay; between the two, data requests and button presses
 * are forwarded to the script events registered below.
 */
#include "Debug/TarnwickLevelComponent.h"

#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickLevelComponent)
    .Implements<UTarnwickDebugMenu, ITarnwickDebugMenu>()
    .Event("ReceiveGetDebugData", &ThisClass::ReceiveGetDebugData_Implementation, FUNC_BlueprintEvent, {"DebugData"})
    .Event("ReceiveOnDebugMenuButtonPressed", &ThisClass::ReceiveOnDebugMenuButtonPressed_Implementation, FUNC_BlueprintEvent, {"Button"});

void UTarnwickLevelComponent::BeginPlay()
{
    Super::BeginPlay();
    UTarnwickDebugMenuFunctionLibrary::AddDebugContext(this, this);
}

void UTarnwickLevelComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    UTarnwickDebugMenuFunctionLibrary::RemoveDebugContext(this, this);
    Super::EndPlay(EndPlayReason);
}

FDebugData UTarnwickLevelComponent::GetDebugData()
{
    FDebugData Data;
    // The event receives Data to fill in; whatever it does not write keeps its default.
    ProcessEventWithArgs(this, TEXT("ReceiveGetDebugData"), Data);
    return Data;
}

void UTarnwickLevelComponent::OnDebugButtonPressed(const FDebugButtonData& Button)
{
    ProcessEventWithArgs(this, TEXT("ReceiveOnDebugMenuButtonPressed"), Button);
}
