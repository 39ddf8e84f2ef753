/*
 * Holds the current subtitle format for a game instance and announces changes to it through an
 * event. The enums and the format struct are registered for reflection, so their values and fields
 * can be reached by name. Code that draws subtitles can listen to the event instead of polling the
 * format.
 */
#include "Subtitles/SubtitleDisplaySubsystem.h"

#include "Engine/GameInstance.h"
#include "UObject/ReflectionBuilder.h"

// The registered names are plain strings beside the enum values, so a new or renamed value has to
// be changed in both places of its line. The same holds for the enums below.
IMPLEMENT_ENUM(ESubtitleDisplayTextSize)
    .Value("ExtraSmall", ESubtitleDisplayTextSize::ExtraSmall)
    .Value("Small", ESubtitleDisplayTextSize::Small)
    .Value("Medium", ESubtitleDisplayTextSize::Medium)
    .Value("Large", ESubtitleDisplayTextSize::Large)
    .Value("ExtraLarge", ESubtitleDisplayTextSize::ExtraLarge);

IMPLEMENT_ENUM(ESubtitleDisplaySpeed)
    .Value("VerySlow", ESubtitleDisplaySpeed::VerySlow)
    .Value("Slow", ESubtitleDisplaySpeed::Slow)
    .Value("Medium", ESubtitleDisplaySpeed::Medium)
    .Value("Fast", ESubtitleDisplaySpeed::Fast)
    .Value("VeryFast", ESubtitleDisplaySpeed::VeryFast);

IMPLEMENT_ENUM(ESubtitleDisplayTextColor)
    .Value("White", ESubtitleDisplayTextColor::White)
    .Value("Yellow", ESubtitleDisplayTextColor::Yellow);

IMPLEMENT_ENUM(ESubtitleDisplayTextBorder)
    .Value("None", ESubtitleDisplayTextBorder::None)
    .Value("Outline", ESubtitleDisplayTextBorder::Outline)
    .Value("DropShadow", ESubtitleDisplayTextBorder::DropShadow);

IMPLEMENT_ENUM(ESubtitleDisplayBackgroundOpacity)
    .Value("Clear", ESubtitleDisplayBackgroundOpacity::Clear)
    .Value("Low", ESubtitleDisplayBackgroundOpacity::Low)
    .Value("Medium", ESubtitleDisplayBackgroundOpacity::Medium)
    .Value("High", ESubtitleDisplayBackgroundOpacity::High)
    .Value("Solid", ESubtitleDisplayBackgroundOpacity::Solid);

IMPLEMENT_STRUCT(FSubtitleFormat)
    .Property("SubtitleTextSize", &ThisStruct::SubtitleTextSize, CPF_None)
    .Property("SubtitleDisplaySpeed", &ThisStruct::SubtitleDisplaySpeed, CPF_None)
    .Property("SubtitleTextColor", &ThisStruct::SubtitleTextColor, CPF_None)
    .Property("SubtitleTextBorder", &ThisStruct::SubtitleTextBorder, CPF_None)
    .Property("SubtitleBackgroundOpacity", &ThisStruct::SubtitleBackgroundOpacity, CPF_None);

IMPLEMENT_CLASS(USubtitleDisplaySubsystem);

USubtitleDisplaySubsystem* USubtitleDisplaySubsystem::Get(const UGameInstance* GameInstance)
{
    // A null game instance gives null, so the result needs a check before use.
    return GameInstance ? GameInstance->GetSubsystem<USubtitleDisplaySubsystem>() : nullptr;
}

void USubtitleDisplaySubsystem::SetSubtitleDisplayOptions(const FSubtitleFormat& InOptions)
{
    // Stored before the broadcast, so a listener that reads the subsystem's format sees the new
    // one. The event fires on each call, even when the options equal the old ones.
    Format = InOptions;
    DisplayFormatChangedEvent.Broadcast(Format);
}
