/*
 * Changes mixes and the set of active mixes for a world, and writes a line of text for each
 * request. The calls that act on a world find its state through StateFor and do nothing to it when
 * there is none. Active mixes are held by weak pointer, so this list does not keep a mix alive:
 * readers skip entries whose mix is gone, and the deactivating calls remove them.
 */
#include "AudioModulation.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(USoundControlBus);
IMPLEMENT_STRUCT(FSoundModulationMixValue)
    .Property("TargetValue", &FSoundModulationMixValue::TargetValue)
    .Property("AttackTime", &FSoundModulationMixValue::AttackTime)
    .Property("ReleaseTime", &FSoundModulationMixValue::ReleaseTime);
IMPLEMENT_STRUCT(FSoundControlBusMixStage)
    .Property("Bus", &FSoundControlBusMixStage::Bus)
    .Property("Value", &FSoundControlBusMixStage::Value);
IMPLEMENT_CLASS(USoundControlBusMix).Property("MixStages", &ThisClass::MixStages);
IMPLEMENT_CLASS(UAudioModulationWorldState);
IMPLEMENT_CLASS(UAudioModulationStatics);

namespace
{
// Gives None for null, so a log line can be built for a stage without a bus.
FString NameOf(const UObject* Object)
{
    return Object ? Object->GetName() : FString(TEXT("None"));
}
}

// The first match wins. The pointer leads into MixStages, so it is good only until that array is
// changed.
const FSoundControlBusMixStage* USoundControlBusMix::FindStage(const USoundControlBus* Bus) const
{
    for (const FSoundControlBusMixStage& Stage : MixStages)
    {
        if (Stage.Bus == Bus) return &Stage;
    }
    return nullptr;
}

bool UAudioModulationWorldState::IsMixActive(const USoundControlBusMix* Mix) const
{
    for (const TWeakObjectPtr<USoundControlBusMix>& Active : ActiveMixes)
    {
        // An entry whose mix is gone reads as null and would equal a null Mix, so a match counts
        // only when Mix is set.
        if (Active.Get() == Mix) return Mix != nullptr;
    }
    return false;
}

TArray<USoundControlBusMix*> UAudioModulationWorldState::GetActiveMixes() const
{
    TArray<USoundControlBusMix*> Mixes;
    for (const TWeakObjectPtr<USoundControlBusMix>& Active : ActiveMixes)
    {
        // Entries whose mix is gone are left out but not removed, so the result can be shorter
        // than ActiveMixes.
        if (USoundControlBusMix* Mix = Active.Get()) Mixes.Add(Mix);
    }
    return Mixes;
}

UAudioModulationWorldState* UAudioModulationStatics::StateFor(const UObject* WorldContextObject)
{
    UWorld* World = GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::ReturnNull) : nullptr;
    return World ? World->GetSubsystem<UAudioModulationWorldState>() : nullptr;
}

void UAudioModulationStatics::ActivateBusMix(const UObject* WorldContextObject, USoundControlBusMix* Mix)
{
    UAudioModulationWorldState* State = StateFor(WorldContextObject);
    if (!State || !Mix) return;
    // The request is logged before the duplicate check: activating a mix twice gives two lines but
    // one active entry.
    State->Operations.Add(TEXT("Activate ") + NameOf(Mix));
    if (!State->IsMixActive(Mix)) State->ActiveMixes.Add(Mix);
}

void UAudioModulationStatics::DeactivateBusMix(const UObject* WorldContextObject, USoundControlBusMix* Mix)
{
    UAudioModulationWorldState* State = StateFor(WorldContextObject);
    if (!State || !Mix) return;
    State->Operations.Add(TEXT("Deactivate ") + NameOf(Mix));
    // Also clears out entries whose mix no longer exists.
    State->ActiveMixes.RemoveAll([Mix](const TWeakObjectPtr<USoundControlBusMix>& Active) { return Active.Get() == Mix || !Active.IsValid(); });
}

void UAudioModulationStatics::DeactivateAllBusMixes(const UObject* WorldContextObject)
{
    UAudioModulationWorldState* State = StateFor(WorldContextObject);
    if (!State) return;
    State->Operations.Add(TEXT("DeactivateAll"));
    State->ActiveMixes.Empty();
}

FSoundControlBusMixStage UAudioModulationStatics::CreateBusMixStage(const UObject* WorldContextObject, USoundControlBus* Bus, float Value,
                                                                    float AttackTime, float ReleaseTime)
{
    FSoundControlBusMixStage Stage;
    Stage.Bus = Bus;
    Stage.Value.TargetValue = Value;
    Stage.Value.AttackTime = AttackTime;
    Stage.Value.ReleaseTime = ReleaseTime;
    return Stage;
}

void UAudioModulationStatics::UpdateMix(const UObject* WorldContextObject, USoundControlBusMix* Mix, const TArray<FSoundControlBusMixStage>& Stages,
                                        float InFadeTime)
{
    if (!Mix) return;
    for (const FSoundControlBusMixStage& Stage : Stages)
    {
        if (!Stage.Bus) continue;
        // FindStage returns a const pointer, but Mix itself is not const here, so writing through
        // it is allowed. The whole stage is replaced, times included; if Stages names a bus twice,
        // the later one wins.
        if (FSoundControlBusMixStage* Existing = const_cast<FSoundControlBusMixStage*>(Mix->FindStage(Stage.Bus))) *Existing = Stage;
        else Mix->MixStages.Add(Stage);
    }
    // The mix is already changed by now, so without a world only the log lines are lost.
    UAudioModulationWorldState* State = StateFor(WorldContextObject);
    if (!State) return;
    for (const FSoundControlBusMixStage& Stage : Stages)
    {
        // A value of 0.5 with times 0.1 and 0.2 ends the line in "=0.5 0.1/0.2", and a fade time
        // of 2 adds " fade 2".
        FString Line = FString::Printf(TEXT("Update %s %s=%g %g/%g"), *NameOf(Mix), *NameOf(Stage.Bus), static_cast<double>(Stage.Value.TargetValue),
                                       static_cast<double>(Stage.Value.AttackTime), static_cast<double>(Stage.Value.ReleaseTime));
        // Zero is a real fade time and is written; only a negative one is left out.
        if (InFadeTime >= 0.0f) Line += FString::Printf(TEXT(" fade %g"), static_cast<double>(InFadeTime));
        State->Operations.Add(Line);
    }
}
