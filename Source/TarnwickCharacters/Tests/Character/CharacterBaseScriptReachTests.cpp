// What scripts reach of the character base and the character component base: every name compiles
// from one generated script, and a script marks a character dead and has it ignore an actor.

#include "Character/RZ_CharacterActorComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Hands the scenario's character and the actor it is to ignore to scripts.
class UCharacterBaseScriptTestLibrary : public UObject
{
    DECLARE_CLASS(UCharacterBaseScriptTestLibrary, UObject)

public:
    static ARZ_CharacterBase* GetCharacter() { return Character; }
    static AActor* GetCrate() { return Crate; }
    static inline ARZ_CharacterBase* Character = nullptr;
    static inline AActor* Crate = nullptr;
};
IMPLEMENT_CLASS(UCharacterBaseScriptTestLibrary)
    .Function("GetCharacter", &UCharacterBaseScriptTestLibrary::GetCharacter, FUNC_BlueprintCallable)
    .Function("GetCrate", &UCharacterBaseScriptTestLibrary::GetCrate, FUNC_BlueprintCallable);

namespace
{
constexpr const char* Character = "ARZ_CharacterBase";
constexpr const char* Component = "URZ_CharacterActorComponent";
const FScriptReachEntry CharacterBaseReach[] = {
    {Character, "UCharacterPrimaryDataAsset@ D = Self.GetCharacterDataAsset();"},
    {Character, "UAbilitySystemComponent@ A = Self.GetTarnwickAbilitySystemComponent();"},
    {Character, "bool B = Self.GetIsDead(); Self.SetIsDead(!B);"},
    {Character, "FVector V = Self.GetCharacterHeadOffset();"},
    {Character, "UPrimitiveComponent@ P = Self.DoGetMovementBase(); Self.SetMovementBase(P, FName(\"Bone\"), true);"},
    {Character, "FGameplayTag T = Self.GetCharacterTag();"},
    {Character, "Self.IgnoreActorWhenMoving(null, true);"},
    {Component, "bool B = Self.CacheOwnerAsBaseCharacter() && Self.CacheTarnwickCharacterMovementComponent();"},
    {Component, "bool B = Self.CacheDarerOroriCharacterMovementComponent() && Self.CacheTarnwickAbilitySystemComponent();"},
    {Component, "ARZ_CharacterBase@ C = Self.GetAsBaseCharacter();"},
    {Component, "UActorComponent@ A = Self.GetAsCharacterMovementComponent(); UActorComponent@ B = Self.GetAsDarerOroriCharacterMovementComponent();"},
};

class ACharacterBaseScriptTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ACharacterBaseScriptTestGameMode, AGameModeBase)
};
}
IMPLEMENT_CLASS(ACharacterBaseScriptTestGameMode);

TEST(CharacterBaseScripts, EveryNameTheBasesGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("CharacterBaseReach"), CharacterBaseReach));
}

// A script marks a character dead and has its movement ignore an actor.
TEST(CharacterBaseScripts, AScriptMarksACharacterDeadAndIgnoresAnActor)
{
    FEngineLoop Loop;
    FEngineLoop::FInitParams Params;
    Params.GameModeClass = ACharacterBaseScriptTestGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    ARZ_CharacterBase* Gnome = Loop.GetWorld()->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
    AActor* Crate = Loop.GetWorld()->SpawnActor<AActor>(AActor::StaticClass(), FVector(200.0, 0.0, 100.0), FRotator::ZeroRotator);
    ASSERT_NE(Gnome, nullptr);
    ASSERT_NE(Crate, nullptr);
    UCharacterBaseScriptTestLibrary::Character = Gnome;
    UCharacterBaseScriptTestLibrary::Crate = Crate;
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Fall"), TEXT("Fall.as"), R"(
            void main()
            {
                ARZ_CharacterBase@ Gnome = CharacterBaseScriptTestLibrary::GetCharacter();
                if (Gnome.GetIsDead()) return;
                Gnome.SetIsDead(true);
                Gnome.IgnoreActorWhenMoving(CharacterBaseScriptTestLibrary::GetCrate(), true);
            }
        )"));
        EXPECT_TRUE(Host.CallFunction(TEXT("Fall"), TEXT("void main()")));
    }
    EXPECT_TRUE(Gnome->GetIsDead());
    EXPECT_TRUE(Gnome->IsIgnoringActorWhenMoving(Crate));
    EXPECT_TRUE(Gnome->MoveIgnoreActorsReplicated.Contains(Crate));
    UCharacterBaseScriptTestLibrary::Character = nullptr;
    UCharacterBaseScriptTestLibrary::Crate = nullptr;
    Loop.Exit();
}
