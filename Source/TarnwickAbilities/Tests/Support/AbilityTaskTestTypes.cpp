/*
 * Sets up an active ability with separate owner and avatar actors for tests to work with. The
 * owner creates the ability system component, the fixture spawns both actors and links them, and
 * then grants and activates the ability through that component. SetUp stops at the first step that
 * fails.
 */
#include "AbilityTaskTestTypes.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATwTaskOwner)
    .Property("AbilitySystem", &ThisClass::AbilitySystem, CPF_None);

ATwTaskOwner::ATwTaskOwner()
{
    AbilitySystem = CreateDefaultSubobject<UTarnwickAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
    AbilitySystem->GrantAbilitiesOnBeginPlay = false;
}

void FTwAvatarAbilityTest::SetUp()
{
    FTwAbilityTest::SetUp();
    Owner = World->SpawnActor<ATwTaskOwner>();
    ASSERT_NE(Owner, nullptr);
    Character = World->SpawnActor<ACharacter>();
    ASSERT_NE(Character, nullptr);
    // Must precede the activation below, which then finds the character as its avatar.
    Owner->AbilitySystem->InitAbilityActorInfo(Owner, Character);
    Ability = GrantAndActivate(UTwTestAbility::StaticClass());
    ASSERT_NE(Ability, nullptr);
}

UTwTestAbility* FTwAvatarAbilityTest::GrantAndActivate(UClass* AbilityClass)
{
    const FGameplayAbilitySpecHandle Handle = Owner->AbilitySystem->GiveAbility(SpecOf(AbilityClass));
    // Returns null on every failure: no valid handle, a refused activation, no instance of the
    // expected type, or an ability that already ended while activating.
    if (!Handle.IsValid() || !Owner->AbilitySystem->TryActivateAbility(Handle)) return nullptr;
    const FGameplayAbilitySpec* Spec = Owner->AbilitySystem->FindAbilitySpecFromHandle(Handle);
    UTwTestAbility* Instance = Spec ? Cast<UTwTestAbility>(Spec->GetPrimaryInstance()) : nullptr;
    return Instance && Instance->IsActive() ? Instance : nullptr;
}
