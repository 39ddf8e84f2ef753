// The character base tells its player state changes through the core's player-state source, which the areas
// that know no characters (the Revel's members) listen to.

#include "Character/RZ_CharacterBase.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Pawn/RZ_PlayerStateChangeSource.h"

#include <gtest/gtest.h>

TEST(CharacterPlayerStateSource, TheCharacterBaseHandsOutTheEventItsPlayerStateChangeRaises)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    ARZ_CharacterBase* Gnome = Loop.GetWorld()->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
    ASSERT_NE(Gnome, nullptr);
    EXPECT_TRUE(Gnome->GetClass()->ImplementsInterface(URZ_PlayerStateChangeSource::StaticClass()));
    IRZ_PlayerStateChangeSource* Source = Cast<IRZ_PlayerStateChangeSource>(Gnome);
    ASSERT_NE(Source, nullptr);
    EXPECT_EQ(&Source->GetOnPlayerStateChange(), &Gnome->OnPlayerStateChange);
}
