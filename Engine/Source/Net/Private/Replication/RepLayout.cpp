#include "Net/RepLayout.h"

#include "Net/NetLog.h"

#include <unordered_map>

bool IsLifetimeConditionActive(ELifetimeCondition Condition, const FReplicationFlags& Flags)
{
    switch (Condition)
    {
    case COND_None:
    case COND_Dynamic:
    case COND_Custom: return true;
    case COND_InitialOnly: return Flags.bNetInitial;
    case COND_OwnerOnly: return Flags.bNetOwner;
    case COND_SkipOwner: return !Flags.bNetOwner;
    case COND_SimulatedOnly: return Flags.bNetSimulated;
    case COND_AutonomousOnly: return Flags.bNetOwner && !Flags.bNetSimulated;
    case COND_SimulatedOrPhysics: return Flags.bNetSimulated || Flags.bRepPhysics;
    case COND_InitialOrOwner: return Flags.bNetInitial || Flags.bNetOwner;
    case COND_ReplayOrOwner: return Flags.bReplay || Flags.bNetOwner;
    case COND_ReplayOnly: return Flags.bReplay;
    case COND_SimulatedOnlyNoReplay: return Flags.bNetSimulated && !Flags.bReplay;
    case COND_SimulatedOrPhysicsNoReplay: return (Flags.bNetSimulated || Flags.bRepPhysics) && !Flags.bReplay;
    case COND_SkipReplay: return !Flags.bReplay;
    // There are no net groups here: a group-only property reaches no one.
    case COND_NetGroup:
    case COND_Never:
    case COND_Max: return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

FRepChangedPropertyTracker::FState& FRepChangedPropertyTracker::GetState(uint16 RepIndex)
{
    if (RepIndex >= States.Num()) States.SetNum(RepIndex + 1);
    return States[RepIndex];
}

void FRepChangedPropertyTracker::SetCustomIsActiveOverride(UObject* OwningObject, uint16 RepIndex, bool bIsActive)
{
    GetState(RepIndex).bActive = bIsActive;
}

void FRepChangedPropertyTracker::SetDynamicCondition(const UObject* OwningObject, uint16 RepIndex, ELifetimeCondition Condition)
{
    FState& State = GetState(RepIndex);
    State.DynamicCondition = Condition;
    State.bHasDynamicCondition = true;
}

bool FRepChangedPropertyTracker::HasDynamicCondition(uint16 RepIndex) const
{
    return RepIndex < States.Num() && States[RepIndex].bHasDynamicCondition;
}

// ---------------------------------------------------------------------------------------------

FNetPropertyConditionManager& FNetPropertyConditionManager::Get()
{
    static FNetPropertyConditionManager Manager;
    return Manager;
}

void FNetPropertyConditionManager::SetPropertyDynamicCondition(const UObject* Object, uint16 RepIndex, ELifetimeCondition Condition)
{
    if (!Object) return;
    FEntry& Entry = Entries.FindOrAdd(Object);
    if (Entry.Object.Get() != Object)
    {
        // A new object, or a destroyed one's address reused.
        Entry.Object = const_cast<UObject*>(Object);
        Entry.Conditions.Reset();
    }
    Entry.Conditions.Add(RepIndex, Condition);
}

bool FNetPropertyConditionManager::GetPropertyDynamicCondition(const UObject* Object, uint16 RepIndex, ELifetimeCondition& OutCondition)
{
    FEntry* Entry = Object ? Entries.Find(Object) : nullptr;
    if (!Entry) return false;
    if (Entry->Object.Get() != Object)
    {
        Entries.Remove(Object);
        return false;
    }
    const ELifetimeCondition* Found = Entry->Conditions.Find(RepIndex);
    if (!Found) return false;
    OutCondition = *Found;
    return true;
}

void FNetPropertyConditionManager::ClearObject(const UObject* Object)
{
    Entries.Remove(Object);
}

bool FRepChangedPropertyTracker::IsParentActive(uint16 RepIndex) const
{
    return RepIndex < States.Num() ? States[RepIndex].bActive : true;
}

ELifetimeCondition FRepChangedPropertyTracker::GetDynamicCondition(uint16 RepIndex) const
{
    return RepIndex < States.Num() ? States[RepIndex].DynamicCondition : COND_None;
}

// ---------------------------------------------------------------------------------------------

FRepLayout::FRepLayout(const UClass* InClass) : Owner(InClass)
{
    // Root class first, then each subclass down to this one; each class's own properties in
    // declaration order. A parent's properties therefore keep their RepIndex in every subclass.
    TArray<const UStruct*> Chain;
    for (const UStruct* S = InClass; S; S = S->GetSuperStruct()) Chain.Add(S);
    for (int32 C = Chain.Num() - 1; C >= 0; --C)
    {
        for (FField* Field = Chain[C]->ChildProperties; Field; Field = Field->Next)
        {
            FProperty* Property = CastField<FProperty>(Field);
            if (!Property || !Property->HasAnyPropertyFlags(CPF_Net)) continue;
            FRepParent& Parent = Parents.AddDefaulted_GetRef();
            Parent.Property = Property;
            Parent.RepIndex = static_cast<uint16>(Parents.Num() - 1);
            Property->RepIndex = Parent.RepIndex;
            Parent.Condition = Property->RepCondition;
            Parent.RepNotifyCondition = Property->RepNotifyCondition;
            if (const FStructProperty* StructProp = CastField<FStructProperty>(Property))
            {
                Parent.bIsDeltaStruct = StructProp->Struct && StructProp->Struct->HasStructFlags(STRUCT_NetDeltaSerializeNative);
            }
            if (!Property->RepNotifyFunc.IsNone())
            {
                Parent.RepNotifyFunction = InClass->FindFunctionByName(Property->RepNotifyFunc);
                if (!Parent.RepNotifyFunction)
                {
                    UE_LOG(LogNet, Warning, "FRepLayout: %s.%s names the replication callback %s, which the class does not have",
                           *InClass->GetName(), *Property->GetName(), *Property->RepNotifyFunc.ToString());
                }
                else
                {
                    // A callback with one parameter of the property's type receives the value before the change.
                    for (TFieldIterator<FProperty> It(Parent.RepNotifyFunction); It; ++It)
                    {
                        if (!It->HasAnyPropertyFlags(CPF_Parm) || It->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
                        Parent.bNotifyTakesOldValue = It->SameType(Property);
                        break;
                    }
                }
            }
        }
    }
}

TSharedPtr<const FRepLayout> FRepLayout::Get(const UClass* Class)
{
    if (!Class) return nullptr;
    static std::unordered_map<const UClass*, TSharedPtr<const FRepLayout>> Cache;
    auto Found = Cache.find(Class);
    if (Found != Cache.end()) return Found->second;
    TSharedPtr<const FRepLayout> Layout = std::make_shared<const FRepLayout>(Class);
    Cache.emplace(Class, Layout);
    return Layout;
}

int32 FRepLayout::FindRepIndex(const UClass* Class, FName PropertyName)
{
    const TSharedPtr<const FRepLayout> Layout = Get(Class);
    if (!Layout) return INDEX_NONE;
    for (const FRepParent& Parent : Layout->Parents)
    {
        if (Parent.Property->GetFName() == PropertyName) return Parent.RepIndex;
    }
    return INDEX_NONE;
}
