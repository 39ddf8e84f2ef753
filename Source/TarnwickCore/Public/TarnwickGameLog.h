/*
 * Declares the log categories that sources including this header share, so that one UE_LOG
 * category can be written from several places. These macros declare and do not define: a category
 * that is used also needs exactly one DEFINE_LOG_CATEGORY in a source file, or the program does
 * not link. The second argument is the level a category starts at, the third the most detailed
 * level compiled in; with All no message is stripped at build time, so turning a category up works
 * without a rebuild.
 */
#pragma once

#include "Logging/LogMacros.h"

// The game module's log categories. Navigation, performance, camera, inventory and spring-arm
// output is chatty, so those categories start at Display: their Log messages stay hidden until
// the category is turned up.
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwick, Log, All);
// Starting at Log shows Log messages and anything more severe; Verbose and VeryVerbose messages
// wait until the category is turned up.
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickAbilitySystem, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickAssetManager, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickCamera, Display, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickCheatManager, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickGASLibrary, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickGameplayEffect, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickInventory, Display, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickSpringArm, Display, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTarnwickUIActionRouter, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogPurroNavigation, Display, All);
DECLARE_LOG_CATEGORY_EXTERN(LogTWLandscape, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZFoliage, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZGauntlet, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZSignificance, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_LostRivivoWorldSubsystem, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_SearchAreaSubsystem, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_SimpleActorSpawnHandler, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogRZ_StructureInstances, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogCharacterMovement, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogMutatorSubsystem, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogPerformance, Display, All);
DECLARE_LOG_CATEGORY_EXTERN(LogPlayerDialogue, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogStaticMeshFunctionLibrary, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogWorldLifecycle, Log, All);
