#include "Engine/EngineTypes.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "NativeGameplayTags.h"
#include "RZ_CallbackSubsystem.h"
#include "RZ_CallbackSystemConsoleVariables.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

struct FRZTestCallbackPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZTestCallbackPayload)
    int32 Value = 0;
};
IMPLEMENT_STRUCT(FRZTestCallbackPayload).Super<FRZ_CallbackSubsystemPayloadType>().Property("Value", &ThisStruct::Value);

struct FRZTestOtherCallbackPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZTestOtherCallbackPayload)
};
IMPLEMENT_STRUCT(FRZTestOtherCallbackPayload).Super<FRZ_CallbackSubsystemPayloadType>();

// Refuses itself while Value is negative.
struct FRZTestCheckedCallbackPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZTestCheckedCallbackPayload)
    bool IsPayloadValid(FString& OutReason) const override
    {
        OutReason = TEXT("negative value");
        return Value >= 0;
    }
    int32 Value = 0;
};
IMPLEMENT_STRUCT(FRZTestCheckedCallbackPayload).Super<FRZ_CallbackSubsystemPayloadType>().Property("Value", &ThisStruct::Value);

struct FRZTestNotAPayload
{
    DECLARE_STRUCT(FRZTestNotAPayload)
    int32 Value = 0;
};
IMPLEMENT_STRUCT(FRZTestNotAPayload).Property("Value", &ThisStruct::Value);

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_RZTest_Callback, "Test.Callback.Category");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_RZTest_OtherCallback, "Test.Callback.Other");

class FRZCallbackSubsystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("CallbackTestMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        Callbacks = URZ_CallbackSubsystem::Get(World);
        ASSERT_NE(Callbacks, nullptr);
        Callbacks->AddListener(TAG_RZTest_Callback, [this](const FGameplayTag&, const FInstancedStruct& Payload) { Received.Add(Payload.GetScriptStruct()); });
    }
    void TearDown() override
    {
        RZ_CallbackSystemCVars::TypeCallbackPayloads->Set(true);
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
    }
    UWorld* World = nullptr;
    URZ_CallbackSubsystem* Callbacks = nullptr;
    TArray<const UScriptStruct*> Received;
};
}

TEST_F(FRZCallbackSubsystemTest, ListenersOfTheCategoryReceiveTheRegisteredType)
{
    Callbacks->EmitCallback(TAG_RZTest_OtherCallback, FInstancedStruct::Make(FRZTestCallbackPayload()));
    EXPECT_TRUE(Received.IsEmpty());
    // Without a registered type every payload goes through.
    Callbacks->EmitCallback(TAG_RZTest_Callback, FInstancedStruct::Make(FRZTestOtherCallbackPayload()));
    EXPECT_EQ(Received.Num(), 1);

    Callbacks->RegisterCallbackType(TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>());
    FLogCapture Capture;
    Callbacks->EmitCallback(TAG_RZTest_Callback, FInstancedStruct::Make(FRZTestOtherCallbackPayload()));
    EXPECT_EQ(Received.Num(), 1);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
    Callbacks->EmitCallback(TAG_RZTest_Callback, FInstancedStruct::Make(FRZTestCallbackPayload()));
    ASSERT_EQ(Received.Num(), 2);
    EXPECT_EQ(Received[1], StaticStruct<FRZTestCallbackPayload>());

    // With typed payloads off, the registered type is not enforced.
    RZ_CallbackSystemCVars::TypeCallbackPayloads->Set(false);
    Callbacks->EmitCallback(TAG_RZTest_Callback, FInstancedStruct::Make(FRZTestOtherCallbackPayload()));
    EXPECT_EQ(Received.Num(), 3);
    // Every delivered emission is recorded, also those of a category nobody listens to.
    EXPECT_EQ(Callbacks->GetHistory().Num(), 4);
}

TEST_F(FRZCallbackSubsystemTest, PayloadsThatFailTheirValidationAreLoggedAndNotDelivered)
{
    struct FInvalidCase
    {
        const char* Name;
        FInstancedStruct Payload;
        const TCHAR* Message;
    };
    FRZTestCheckedCallbackPayload Negative;
    Negative.Value = -1;
    const FInvalidCase Cases[] = {
        {"own validation", FInstancedStruct::Make(Negative),
         TEXT("Trying to emit callback with type RZTestCheckedCallbackPayload, but it fails validation. Validation fail reason: negative value")},
        {"not a payload", FInstancedStruct::Make(FRZTestNotAPayload()), TEXT("Trying to emit callback with type RZTestNotAPayload, but it fails validation.")},
        {"empty", FInstancedStruct(), TEXT("Trying to emit callback with type None, but it fails validation.")},
    };
    for (const FInvalidCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLogCapture Capture;
        Callbacks->EmitCallback(TAG_RZTest_Callback, Case.Payload);
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Warning));
    }
    EXPECT_TRUE(Received.IsEmpty());
    EXPECT_TRUE(Callbacks->GetHistory().IsEmpty());
    Callbacks->EmitCallback(TAG_RZTest_Callback, FInstancedStruct::Make(FRZTestCheckedCallbackPayload()));
    EXPECT_EQ(Received.Num(), 1);
}
