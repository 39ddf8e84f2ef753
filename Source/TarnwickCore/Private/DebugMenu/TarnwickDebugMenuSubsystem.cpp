#include "DebugMenu/TarnwickDebugMenuSubsystem.h"

#include "Engine/GameInstance.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickDebugMenuSubsystem)
    .Property("DebugDataInterfaces", &ThisClass::DebugDataInterfaces, CPF_Transient);

namespace
{
bool SameDebugProvider(const TScriptInterface<ITarnwickDebugMenu>& A, const TScriptInterface<ITarnwickDebugMenu>& B)
{
    return A.GetObject() == B.GetObject() && A.GetInterface() == B.GetInterface();
}
}

UTarnwickDebugMenuSubsystem* UTarnwickDebugMenuSubsystem::Get(const UGameInstance* GameInstance)
{
    UTarnwickDebugMenuSubsystem* Subsystem = IsValid(GameInstance) ? GameInstance->GetSubsystem<UTarnwickDebugMenuSubsystem>() : nullptr;
    return IsValid(Subsystem) ? Subsystem : nullptr;
}

void UTarnwickDebugMenuSubsystem::AddDebugMenuInterface(TScriptInterface<ITarnwickDebugMenu> InInterface)
{
    if (!InInterface.GetObject() || !InInterface.GetInterface()) return;
    for (const TScriptInterface<ITarnwickDebugMenu>& Entry : DebugDataInterfaces)
    {
        if (SameDebugProvider(Entry, InInterface)) return;
    }
    DebugDataInterfaces.Add(InInterface);
}

void UTarnwickDebugMenuSubsystem::RemoveDebugMenuInterface(TScriptInterface<ITarnwickDebugMenu> InInterface)
{
    if (!InInterface.GetObject() || !InInterface.GetInterface()) return;
    DebugDataInterfaces.RemoveAll([&InInterface](const TScriptInterface<ITarnwickDebugMenu>& Entry) { return SameDebugProvider(Entry, InInterface); });
}

void UTarnwickDebugMenuSubsystem::Tick(float /*DeltaTime*/)
{
    for (int32 Index = 0; Index < DebugDataInterfaces.Num();)
    {
        const TScriptInterface<ITarnwickDebugMenu>& Entry = DebugDataInterfaces[Index];
        if (IsValid(Entry.GetObject()) && Entry.GetInterface())
        {
            ++Index;
            continue;
        }
        OnDebugMenuInterfaceRemoved.ExecuteIfBound();
        DebugDataInterfaces.RemoveAt(Index);
    }
}

ETickableTickType UTarnwickDebugMenuSubsystem::GetTickableTickType() const
{
    return HasAnyFlags(RF_ClassDefaultObject) ? ETickableTickType::Never : ETickableTickType::Always;
}

bool UTarnwickDebugMenuSubsystem::IsAllowedToTick() const
{
    return !HasAnyFlags(RF_ClassDefaultObject);
}

UWorld* UTarnwickDebugMenuSubsystem::GetTickableGameObjectWorld() const
{
    const UGameInstance* GameInstance = HasAnyFlags(RF_ClassDefaultObject) ? nullptr : GetGameInstance();
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}
