// The outer-and-name lookup under growth, renames and destruction.

#include "ReflectionTestTypes.h"

#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ObjectNameHash, FindsEveryObjectByOuterAndNameThroughGrowthRenamesAndDestruction)
{
    constexpr int32 NumOuters = 4;
    constexpr int32 PerOuter = 5000;
    std::vector<UTestBase*> Outers;
    std::vector<std::vector<UTestBase*>> Made(NumOuters);
    for (int32 O = 0; O < NumOuters; ++O)
    {
        Outers.push_back(NewObject<UTestBase>());
        Outers.back()->AddToRoot();
    }
    // Numbered names made without a name, and the same explicit names in every outer.
    for (int32 I = 0; I < PerOuter; ++I)
    {
        for (int32 O = 0; O < NumOuters; ++O)
        {
            UTestBase* Object = I % 2 ? NewObject<UTestBase>(Outers[O]) : NewObject<UTestBase>(Outers[O], FName(*FString::Printf(TEXT("Item%d"), I)));
            ASSERT_NE(Object, nullptr);
            Outers[O]->Refs.Add(Object);
            Made[O].push_back(Object);
        }
    }
    for (int32 O = 0; O < NumOuters; ++O)
    {
        for (UTestBase* Object : Made[O]) ASSERT_EQ(FindObject<UTestBase>(Outers[O], *Object->GetName()), Object);
        EXPECT_EQ(FindObject<UTestBase>(Outers[O], TEXT("Item0"))->GetOuter(), Outers[O]);
    }
    // A rename moves the object to its new key; the old key is free.
    UTestBase* Renamed = Made[0][0];
    ASSERT_TRUE(Renamed->Rename(TEXT("Moved"), Outers[1]));
    EXPECT_EQ(FindObject<UTestBase>(Outers[0], TEXT("Item0")), nullptr);
    EXPECT_EQ(FindObject<UTestBase>(Outers[1], TEXT("Moved")), Renamed);
    EXPECT_NE(NewObject<UTestBase>(Outers[0], FName(TEXT("Item0"))), nullptr);

    // Every other object goes; the others are still found, the gone ones are not.
    std::vector<FString> GoneNames;
    for (int32 O = 0; O < NumOuters; ++O)
    {
        Outers[O]->Refs.Empty();
        for (size_t I = 1; I < Made[O].size(); ++I)
        {
            if (I % 2) Outers[O]->Refs.Add(Made[O][I]);
            else if (O == 2) GoneNames.push_back(Made[O][I]->GetName());
        }
    }
    CollectGarbage();
    for (int32 O = 0; O < NumOuters; ++O)
    {
        for (size_t I = 1; I < Made[O].size(); I += 2) ASSERT_EQ(FindObject<UTestBase>(Outers[O], *Made[O][I]->GetName()), Made[O][I]);
    }
    for (const FString& Name : GoneNames) EXPECT_EQ(FindObject<UTestBase>(Outers[2], *Name), nullptr);
    for (UTestBase* Outer : Outers) Outer->RemoveFromRoot();
    CollectGarbage();
}
