// The UI policy makes each local player's root layout: the manager's configured policy class, the
// policy's layout class, the layout's own layers registered when it is made, and the layout dropped
// with its player.

#include "CommonGameInstance.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameUIManagerSubsystem.h"
#include "GameUIPolicy.h"
#include "NativeGameplayTags.h"
#include "PrimaryGameLayout.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

#include <gtest/gtest.h>

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_PolicyTest_Menu, "UI.Layer.PolicyTestMenu");
}

// A content layout: its one layer is registered when the policy makes it for its player.
class UTwPolicyTestLayout : public UPrimaryGameLayout
{
    DECLARE_CLASS(UTwPolicyTestLayout, UPrimaryGameLayout)

public:
    UTwPolicyTestLayout() = default;
    void OnInitialized_Implementation() override
    {
        ++Initialized;
        PlayerWhenInitialized = GetOwningLocalPlayer();
        RegisterLayer(TAG_PolicyTest_Menu, NewObject<UCommonActivatableWidgetStack>(this));
    }
    int32 Initialized = 0;
    ULocalPlayer* PlayerWhenInitialized = nullptr;
};
IMPLEMENT_CLASS(UTwPolicyTestLayout);

// A content policy whose layouts are of the class above.
class UTwPolicyTestPolicy : public UGameUIPolicy
{
    DECLARE_CLASS(UTwPolicyTestPolicy, UGameUIPolicy)

public:
    UTwPolicyTestPolicy() { LayoutClass = UTwPolicyTestLayout::StaticClass(); }
};
IMPLEMENT_CLASS(UTwPolicyTestPolicy);

namespace
{
// A common game instance whose UI manager (the binary's test manager) is configured with a policy
// class; the configuration comes back after the test.
struct FUIPolicyGame : ::testing::Test
{
    FEngineLoop Loop;
    UGameUIManagerSubsystem* Defaults = Cast<UGameUIManagerSubsystem>(FindFirstManagerClass()->GetDefaultObject());
    const TSoftClassPtr<UGameUIPolicy> SavedPolicyClass = Defaults->DefaultUIPolicyClass;

    static UClass* FindFirstManagerClass()
    {
        TArray<UClass*> Classes;
        GetDerivedClasses(UGameUIManagerSubsystem::StaticClass(), Classes, true);
        for (UClass* Class : Classes)
        {
            if (!Class->HasAnyClassFlags(CLASS_Abstract)) return Class;
        }
        return nullptr;
    }
    void Start(TSoftClassPtr<UGameUIPolicy> PolicyClass)
    {
        Defaults->DefaultUIPolicyClass = PolicyClass;
        ASSERT_TRUE(Loop.Init({.GameInstanceClass = UCommonGameInstance::StaticClass()}));
    }
    void TearDown() override
    {
        Loop.Exit();
        Defaults->DefaultUIPolicyClass = SavedPolicyClass;
    }
    ULocalPlayer* AddPlayer(int32 ControllerId)
    {
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), ControllerId, Error, true);
        EXPECT_NE(Player, nullptr) << *Error;
        return Player;
    }
    UGameUIManagerSubsystem* UIManager() { return Loop.GetGameInstance()->GetSubsystem<UGameUIManagerSubsystem>(); }
};

TEST_F(FUIPolicyGame, EachAddedPlayerGetsALayoutOfThePolicysClassWithItsLayers)
{
    Start(UTwPolicyTestPolicy::StaticClass());
    ASSERT_NE(UIManager(), nullptr);
    ASSERT_NE(UIManager()->GetCurrentUIPolicy(), nullptr);
    EXPECT_EQ(UIManager()->GetCurrentUIPolicy()->GetClass(), UTwPolicyTestPolicy::StaticClass());

    ULocalPlayer* First = AddPlayer(0);
    ULocalPlayer* Second = AddPlayer(1);
    auto* FirstLayout = Cast<UTwPolicyTestLayout>(UPrimaryGameLayout::GetPrimaryGameLayout(First));
    auto* SecondLayout = Cast<UTwPolicyTestLayout>(UPrimaryGameLayout::GetPrimaryGameLayout(Second));
    ASSERT_NE(FirstLayout, nullptr);
    ASSERT_NE(SecondLayout, nullptr);
    EXPECT_NE(FirstLayout, SecondLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), FirstLayout);
    for (UTwPolicyTestLayout* Layout : {FirstLayout, SecondLayout})
    {
        EXPECT_EQ(Layout->Initialized, 1);
        EXPECT_TRUE(Layout->HasLayer(TAG_PolicyTest_Menu));
    }
    EXPECT_EQ(FirstLayout->PlayerWhenInitialized, First) << "the layout knows its player when it registers its layers";
    EXPECT_EQ(SecondLayout->GetOwningLocalPlayer(), Second);
    ASSERT_NE(FirstLayout->PushWidgetToLayerStack(TAG_PolicyTest_Menu, UCommonActivatableWidget::StaticClass()), nullptr);

    // A player added again keeps its layout; a player removed loses it.
    EXPECT_EQ(Loop.GetGameInstance()->AddLocalPlayer(First), 0);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First), FirstLayout);
    EXPECT_EQ(FirstLayout->Initialized, 1);
    const TWeakObjectPtr<UPrimaryGameLayout> Gone(SecondLayout);
    ASSERT_TRUE(Loop.GetGameInstance()->RemoveLocalPlayer(Second));
    EXPECT_EQ(UIManager()->GetRootLayout(Second), nullptr);
    CollectGarbage();
    EXPECT_FALSE(Gone.IsValid());
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First), FirstLayout);
}

// A policy class that does not load leaves a plain policy, and a plain policy makes no layouts: the
// players have none until one is set.
TEST_F(FUIPolicyGame, WithoutALoadablePolicyOrLayoutClassNoLayoutIsMade)
{
    struct FCase
    {
        const char* Name;
        TSoftClassPtr<UGameUIPolicy> Policy;
    };
    const FCase Cases[] = {
        {"no policy class", TSoftClassPtr<UGameUIPolicy>()},
        {"a policy class that does not load", TSoftClassPtr<UGameUIPolicy>(FSoftObjectPath(TEXT("/Game/Missing/BP_Policy.BP_Policy_C")))},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Start(Case.Policy);
        ASSERT_NE(UIManager()->GetCurrentUIPolicy(), nullptr);
        EXPECT_EQ(UIManager()->GetCurrentUIPolicy()->GetClass(), UGameUIPolicy::StaticClass());
        ULocalPlayer* Player = AddPlayer(0);
        EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Player), nullptr);
        Loop.Exit();
    }
    // A policy whose layout class does not load makes none either.
    UTwPolicyTestPolicy* PolicyDefaults = GetMutableDefault<UTwPolicyTestPolicy>();
    const TSoftClassPtr<UPrimaryGameLayout> SavedLayout = PolicyDefaults->LayoutClass;
    PolicyDefaults->LayoutClass = TSoftClassPtr<UPrimaryGameLayout>(FSoftObjectPath(TEXT("/Game/Missing/BP_Layout.BP_Layout_C")));
    Start(UTwPolicyTestPolicy::StaticClass());
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(AddPlayer(0)), nullptr);
    PolicyDefaults->LayoutClass = SavedLayout;
}
}
